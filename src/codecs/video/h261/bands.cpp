/*
 * Fits the H.261 decoder to the calls of a band decompressor. Preflight states the capabilities
 * and has the decoder made, and initialization gives the size of the record that goes with each
 * band. Beginning a band fills that record from the parameters, and drawing works from the record
 * and the stored decoder alone. The decoder outlives the single band, as each picture builds on
 * the one before.
 */
#include "codecs/video/h261/bands.h"

#include "codecs/video/h261/conversion.h"
#include "frame/frame_data.h"
#include "frame/host_services.h"
#include "frame/whole_frames.h"

namespace ferrolink::h261 {
namespace {

constexpr PixelFormat kWantedFormats[] = {kFormatYUVU, kFormatYUVS, 0, 0};
constexpr int kColorPixelSize = 32;

// Bounds a picture whose size nobody gives. One of nothing but escaped coefficients takes 375 KiB.
constexpr size_t kLargestPictureBytes = 512 * 1024;

struct H261DecompressRecord {
  CodedPicture picture;
  DestinationArea area;
  int pixel_size;
  PixelFormat pixel_format;
};

// `H261_DInitialize` asks the host for this many bytes, so a field added to the record has to fit
// in them.
constexpr uint32_t kFrameRecordBytes = 68;
static_assert(sizeof(H261DecompressRecord) <= kFrameRecordBytes);

// The outer remainder makes the margin 0, not a whole block, for a length that is already a
// multiple.
int16_t MarginToWholeBlocks(int length) {
  return static_cast<int16_t>((kBlockSize - length % kBlockSize) % kBlockSize);
}

CodedPicture PictureOf(const DecompressParamBlock& params) {
  const FrameData data = FrameData::Whole(params.data, params.buffer_size, params.description);
  const bool size_known = data.left != FrameData::kUnknownSize;
  // With an unknown size the span is only an upper bound and may reach past the real data, which
  // `size_known` tells the decoder.
  return {{data.next, size_known ? data.left : kLargestPictureBytes}, size_known, params.frame_number};
}

ResultCode H261DecodeFrame(H261Decoder& decoder, const H261DecompressRecord& frame) {
  if (const ResultCode error = DecodePicture(decoder, frame.picture)) return error;
  DestinationArea area = frame.area;
  // The description may give a larger picture than the decoder's format holds, and the conversion
  // must not read beyond the decoded one. The clipping is done on a copy, so the record keeps its
  // area.
  area.width = std::min(area.width, decoder.format.width);
  area.height = std::min(area.height, decoder.format.height);
  if (frame.pixel_format == kFormatYUVU || frame.pixel_format == kFormatYUVS) {
    H261ConvertToYuvs(decoder.current, decoder.format.width, area, frame.pixel_format);
  } else if (frame.pixel_size == kColorPixelSize) {
    H261ConvertToRGB32(decoder.current, decoder.format.width, area);
  } else {
    // Sizes of 8, 16 and 24 bits pass `H261_DBeginBand` but end here unless the format is one of
    // the two YUV ones. The picture has been decoded by then, though nothing is drawn.
    return ErrUnsupportedDestination;
  }
  return ResultOK;
}

}  // namespace

ResultCode H261_DPreflight(H261Storage& storage, DecompressParamBlock* params) {
  // Without the list the host still knows to ask for 32 bits.
  if (!storage.wanted_formats)
    storage.wanted_formats = HandleOf<PixelFormat>(NewClearedMovableBlock(sizeof kWantedFormats));
  if (storage.wanted_formats) std::ranges::copy(kWantedFormats, *storage.wanted_formats);
  params->wanted_formats = storage.wanted_formats;

  const int16_t width = (*params->description)->width;
  const int16_t height = (*params->description)->height;
  CodecCapsRecord& caps = *params->capabilities;
  caps.flags |= kCapsKeepsPreviousFrame | kCapsRedrawsWholeFrames;
  caps.wanted_pixel_size = kColorPixelSize;
  AskForWholeFrames(caps, height);
  // `H261_DBeginBand` reads both margins back from the capabilities and adds them to the area to
  // be drawn.
  caps.extend_width = MarginToWholeBlocks(width);
  caps.extend_height = MarginToWholeBlocks(height);
  // One side beyond QCIF is enough for CIF: 200 by 100 takes it, since 200 is more than 176.
  return H261NewDecoder(storage, width > kQcif.width || height > kQcif.height ? kCif : kQcif);
}

ResultCode H261_DInitialize(H261Storage&, BandCodecSetupRecord* setup) {
  setup->frame_record_size = kFrameRecordBytes;
  return ResultOK;
}

ResultCode H261_DBeginBand(H261Storage&, DecompressParamBlock* params, BandDrawRecord* band) {
  Rect16 mapped = params->source_rect;
  // The destination's place and size come from the source rectangle as the matrix maps it; one
  // that cannot be mapped is refused.
  if (!TransformRectBy(params->matrix, &mapped, nullptr)) return ErrBadParameter;
  const PixelMapRecord& destination = params->destination;
  const int pixel_size = destination.pixel_size;
  if (pixel_size < 8 || pixel_size > kColorPixelSize || pixel_size % 8 != 0) return ErrUnsupportedDestination;

  *static_cast<H261DecompressRecord*>(band->frame_record) = {
      .picture = PictureOf(*params),
      .area = {.base = destination.Address(mapped.left, mapped.top, band->row_bytes),
               .row_bytes = band->row_bytes,
               .width = mapped.Width() + params->capabilities->extend_width,
               .height = mapped.Height() + params->capabilities->extend_height},
      .pixel_size = pixel_size,
      .pixel_format = destination.pixel_format,
  };
  return ResultOK;
}

ResultCode H261_DDrawBand(H261Storage& storage, BandDrawRecord* band) {
  // The decoder is made in preflight, and without it there is nothing to draw with.
  if (!storage.decoder) return ErrCodecFailed;
  auto& frame = *static_cast<H261DecompressRecord*>(band->frame_record);
  const ResultCode result = H261DecodeFrame(*storage.decoder, frame);

  // The last word fetched may hold the beginning of what follows.
  ByteSpan& data = frame.picture.data;
  // After ten fetched words, 36 of the 40 bytes are passed over. The reader also counts the zeros
  // it supplies after the end, so the step is held to the size of the data, beyond which `subspan`
  // is undefined. The record moves on after a failure too.
  data =
      data.subspan(std::min(storage.decoder->reader.BytesFetched() - H261BitReader::kWordBytes, data.size()));
  return result;
}

}  // namespace ferrolink::h261
