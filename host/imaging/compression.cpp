/*
 * Turns pictures of one size into coded frames, keeping a codec instance, a parameter block and
 * the pixels of the previous frame between calls. Opening goes in order: copy the description,
 * open the codec, ask which pixel format it wants, then make the worlds and the output buffer from
 * its answers. `Compress` brings each picture into a form that the codec reads, has it coded band
 * by band, and stores what the next difference frame starts from. A failure to open stays in
 * `status_` and answers each later call.
 */
#include "host/imaging/compression.h"

#include <algorithm>

#include "host/imaging/codecs.h"
#include "host/imaging/decompression.h"

namespace ferrolink::host {

CompressionSequence::CompressionSequence(ImageDescHandle description, CompressionOptions options)
    : options_(std::move(options)) {
  status_ = Open(description);
}

ResultCode CompressionSequence::Open(ImageDescHandle description) {
  if (!IsDescription(description) || PictureOf(description).Empty()) return ErrBadParameter;
  description_ = CopyDescription(description);
  if (!description_) return ErrOutOfMemory;
  LockMovableBlock(description_.get());
  picture_ = PictureOf(description_.get());
  (*description_)->spatial_quality = options_.spatial_quality;
  (*description_)->temporal_quality = options_.temporal_quality;

  static SequenceId last_id = 0;
  // Numbers run from 1 to INT32_MAX and then start again at 1, so 0 is never given out.
  params_.sequence_id = last_id = last_id % INT32_MAX + 1;
  params_.description = description_.get();
  params_.capabilities = &capabilities_;
  params_.progress = ProcedureOf(options_.progress);
  params_.spatial_quality = options_.spatial_quality;

  const FourCharTag type = (*description_)->codec_type;
  if (const ResultCode error = OpenCodec(kImageCompressorType, type, Component::kNone, codec_)) return error;
  if (options_.image_map) {
    if (const ResultCode error = AttachImageMap(*options_.image_map)) return error;
  }
  // The worlds come first, since `MakeOutput` passes `working_` to the codec to learn the size.
  if (const ResultCode error = MakeWorlds()) return error;
  return MakeOutput();
}

ResultCode CompressionSequence::AttachImageMap(const World& map) {
  map_description_ = DescribePixels(map.View());
  if (!map_description_) return ErrOutOfMemory;
  // `params_.sources` keeps pointing at this entry, so it and the description are members; the
  // map's own bytes are not copied.
  map_source_ = {.type = kImageMapSourceType,
                 .data = map.Bytes().data(),
                 .description = map_description_.get(),
                 .data_size = static_cast<int32_t>(map.Bytes().size())};
  params_.sources = &map_source_;
  return ResultOK;
}

ResultCode CompressionSequence::CheckRequest(const PixelView& source) {
  capabilities_ = {};
  params_.source = PixelMapOf(source);
  params_.source.bounds = picture_;  // A compressor takes the top and left for an offset from the base.
  params_.source.color_table = working_ ? working_->Map().color_table : nullptr;
  return Call(codec_.get(), ImageCodecCalls::kCheckCompressRequest, &params_);
}

ResultCode CompressionSequence::MakeWorlds() {
  const int depth = (*description_)->depth;
  if (PixelSizeOfFormat(depth) == 0) return ErrBadParameter;
  // There are no pixels yet; this check tells the codec the depth so that it can name the format
  // it wants.
  if (const ResultCode error = CheckRequest({.format = FormatOfDepth(depth)})) return error;
  const PixelFormat format = capabilities_.wanted_pixel_size;
  if (PixelSizeOfFormat(format) == 0) return ErrCodecFailed;

  const Colors colors = DescriptionColors(description_.get());
  working_ = World::MakeWithMargin(format, picture_, capabilities_, colors);
  if (!working_) return ErrOutOfMemory;
  // Without a previous world `previous_valid_` stays false, so every frame is a key frame.
  if (options_.temporal_quality == 0) return ResultOK;
  previous_ = World::MakeWithMargin(format, picture_, capabilities_, colors);
  return previous_ ? ResultOK : ErrOutOfMemory;
}

ResultCode CompressionSequence::MakeOutput() {
  using namespace ImageCodecCalls;
  const PixelMapRecord* source = &working_->Map();
  const int16_t depth = (*description_)->depth;
  const CodecQuality quality = options_.spatial_quality;
  int32_t size = 0;
  // Starts as if the call with sources had been refused, so that a sequence without sources goes
  // on to the plain call, as does a codec that does not know the first one.
  ResultCode error = ErrBadSelector;
  if (params_.sources) {
    error = Call(codec_.get(), kWorstCaseSizeWithSources, source, &picture_, depth, quality, params_.sources,
                 &size);
  }
  if (IsBadSelector(error))
    error = Call(codec_.get(), kWorstCaseCompressedSize, source, &picture_, depth, quality, &size);
  if (error) return error;
  if (size <= 0) return ErrCodecFailed;
  worst_case_size_ = size;
  // With a flush size of 4096 and a worst case of 100000, the buffer gets 4096 bytes and
  // `worst_case_size_` still says 100000.
  output_size_ = options_.flush_buffer_bytes > 0 ? options_.flush_buffer_bytes : size;
  output_.reset(NewFixedBlock(output_size_));
  return output_ ? ResultOK : ErrOutOfMemory;
}

ResultCode CompressionSequence::Compress(const PixelView& picture, FrameKind kind) {
  frame_ = {};
  if (status_) return status_;
  const Rect16 bounds = picture.bounds;
  if (bounds.Width() != picture_.Width() || bounds.Height() != picture_.Height() ||
      !PixelSizeOfFormat(picture.format)) {
    return ErrBadParameter;
  }
  // The flag stays down until the frame has fully succeeded, so an error on the way makes the next
  // frame a key frame. It is raised only where `previous_` exists, so a difference frame may
  // dereference it.
  const bool difference = std::exchange(previous_valid_, false) && kind == FrameKind::kDifference;
  params_.temporal_quality = difference ? options_.temporal_quality : 0;
  params_.previous = difference ? previous_->Map() : PixelMapRecord{};

  const PixelView source = WorkingView(picture);
  if (const ResultCode error = CheckRequest(source)) return error;
  // Must follow `CheckRequest`, which renews the capabilities that `WritesBack` looks at.
  params_.caller_flags = difference && WritesBack() ? kCallerWantsWriteBack : 0;
  if (const ResultCode error = CompressBands()) return error;
  // 0 lasts until a frame has been coded, and wrapping leads to 1, so `CompressBands` does not
  // take a later frame for the first.
  params_.frame_number = params_.frame_number % INT32_MAX + 1;

  if (previous_ && !params_.caller_flags) {
    if (const ResultCode error = KeepAsPrevious(source)) return error;
  }
  previous_valid_ = previous_ != nullptr;
  return ResultOK;
}

// The picture itself where the codec can read it as it lies, else a converted copy.
PixelView CompressionSequence::WorkingView(const PixelView& picture) {
  const PixelView& working = working_->View();
  PixelView source = picture;
  source.bounds = picture_;
  // Indexes of equal depth are taken to mean the working table's colours, so they pass through
  // without being mapped.
  if (IsIndexed(source.format) && PixelSizeOfFormat(source.format) == PixelSizeOfFormat(working.format)) {
    source.format = working.format;
    source.table = working.table;
  }
  // Compressors read whole 32-bit words, as far as the margin.
  if (source.format == working.format && working.bounds == picture_ &&
      source.row_bytes >= working.row_bytes && !(source.opaque && (*description_)->depth == 32)) {
    return source;
  }
  Compose(source, working);
  return working;
}

ResultCode CompressionSequence::CompressBands() {
  if (options_.flush_buffer_bytes > 0) params_.flush = pieces_.emplace(options_.failing_flush).Procedure();
  auto* output = static_cast<uint8_t*>(output_.get());
  const int height = picture_.Height();
  const int band_height = BandHeight(capabilities_, options_.band_height, height);
  (*description_)->data_size = 0;
  params_.similarity = 0;

  for (int start = 0; start < height; start += band_height) {
    params_.start_line = start;
    params_.stop_line = std::min(start + band_height, height);
    // Some compressors look for each band at the top of the bounds; the others read them only for the first.
    params_.source.bounds.top = params_.previous.bounds.top = static_cast<int16_t>(start);
    params_.conditions = 0;
    if (start == 0)
      params_.conditions |= kConditionFirstBand | (params_.frame_number == 0 ? kConditionFirstFrame : 0);
    if (params_.stop_line == height) params_.conditions |= kConditionLastBand;
    params_.data = output;
    params_.buffer_size = output_size_;
    if (const ResultCode error = Call(codec_.get(), ImageCodecCalls::kCompressBand, &params_)) return error;
  }
  const int32_t size = (*description_)->data_size;
  const std::span<const uint8_t> written = pieces_ ? pieces_->Frame() : std::span(output, output_size_);
  // The size is the codec's own report, so it is checked against the bytes at hand before `first`
  // cuts the span, which is undefined past its end.
  if (size <= 0 || static_cast<size_t>(size) > written.size()) return ErrCodecFailed;
  frame_ = written.first(size);
  return ResultOK;
}

// A codec writes back only into a previous frame, so what a lossy key frame shows is found by drawing it.
ResultCode CompressionSequence::KeepAsPrevious(const PixelView& source) {
  if (WritesBack() && options_.spatial_quality < kQualityLossless) {
    const ResultCode drawn = DecompressionSequence(description_.get(), *previous_).Draw(frame_);
    // Only a lack of a decompressor falls through to the picture itself; success and other errors
    // both end here.
    if (drawn != ErrNoCodec) return drawn;
  }
  PixelView as_it_lies = source;
  // `Compose` makes no byte copy of an opaque 32-bit picture; with the flag cleared, the fourth
  // byte is kept as the codec saw it.
  as_it_lies.opaque = false;
  Compose(as_it_lies, previous_->View());
  return ResultOK;
}

}  // namespace ferrolink::host
