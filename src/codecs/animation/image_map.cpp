/*
 * Codes an image map as one auxiliary chunk that wraps a complete key frame of depth 8. The size
 * estimate and the writer both ask `UsableDescription` whether a map counts, so a map that the
 * estimate leaves out for its format is not written either. The lines are coded first and the
 * words before them filled in last, when the length is known.
 */
#include "codecs/animation/image_map.h"

#include "codecs/animation/line_encoders.h"

namespace ferrolink::animation {
namespace {

// 8 + 6 + 8 = 22 bytes come before the first line.
constexpr size_t kLineDataOffset = kAuxiliaryStartBytes + kChunkStartBytes + kHeaderBytes;

const ImageDescRecord* UsableDescription(const SourceDataEntry& map) {
  const ImageDescRecord* image = map.description ? *map.description : nullptr;
  return image && image->codec_type == kRawCodecType && image->depth == kImageMapDepth ? image : nullptr;
}

}  // namespace

const SourceDataEntry* FindImageMapSource(const SourceDataEntry* sources) {
  while (sources && sources->type != kImageMapSourceType) sources = sources->next;
  return sources;
}

int64_t WorstCaseImageMapBytes(const SourceDataEntry& map) {
  const ImageDescRecord* image = UsableDescription(map);
  if (!image || image->width <= 0 || image->height <= 0) return 0;
  const LineShape shape = {kImageMapDepth, image->width};
  return int64_t{shape.WorstCaseBytes()} * image->height + kLineDataOffset + EndMarkerBytes(shape.depth);
}

ResultCode WriteImageMapAtom(const SourceDataEntry& map, uint8_t* atom, size_t& length) {
  length = 0;
  const ImageDescRecord* image = UsableDescription(map);
  if (!image) return ResultOK;
  if (!map.data || image->width <= 0 || image->height <= 0) return ErrBadParameter;
  // The row length is worked out from the data size: 1000 bytes for 10 lines make rows of 100,
  // which serve any width up to 100.
  const int row_bytes = map.data_size / image->height;
  if (row_bytes < image->width) return ErrBadParameter;

  const EncoderSettings settings = {.shape = {kImageMapDepth, image->width}};
  const LineEncoder encode = PickLineEncoder(kImageMapDepth, /*has_previous=*/false);
  uint8_t* out = atom + kLineDataOffset;
  for (int y = 0; y < image->height; ++y) encode(settings, map.data + y * row_bytes, nullptr, out);
  const size_t written = WriteEndMarker(out, kImageMapDepth) - atom;
  if (written > RLEChunkWord::kMaxLength) return ErrCodecFailed;

  length = written;
  uint8_t* chunk = atom + kAuxiliaryStartBytes;
  StoreBig32(atom, RLEChunkWord::kAuxiliary | length);
  StoreBig32(atom + RLEChunkWord::kBytes, kImageMapAtom);
  // The inner length leaves out the outer word and type: an atom of 100 bytes holds an image chunk
  // of 92.
  StoreBig32(chunk, RLEChunkWord::kKeyFrame | (length - kAuxiliaryStartBytes));
  WriteHeader(chunk, 0, image->height, image->width);
  return ResultOK;
}

}  // namespace ferrolink::animation
