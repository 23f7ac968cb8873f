// Prepares and draws frames, each as one band.
#include <algorithm>

#include "codecs/video/indeo3/frame_decoder.h"
#include "codecs/video/indeo3/globals.h"
#include "codecs/video/indeo3/output.h"
#include "frame/host_services.h"

namespace ferrolink::indeo3 {
namespace {

// A lower band is decoded, for the frames that follow, but not drawn.
constexpr int kFewestDrawnLines = 4;

// Indeo32_CDBeginBand fills this record and Indeo32_CDDrawBand reads it back, so whatever drawing
// needs from the parameter block must be copied here. Indeo32_CDInitialize reports its size.
struct Indeo32Frame {
  int width;
  int height;
  size_t buffer_size;  // 0 when the caller does not say.
  PictureRows rows;    // None when the band is not drawn.
  PixelFormat format;
};

template <size_t kSize>
ResultCode Reject(const char (&reason)[kSize]) {
  // A Pascal string: the length byte, then the characters without their terminating zero. "Bad
  // bitstream header" has kSize 21, so the first byte is 20. A reason longer than 255 characters
  // does not compile, as the length would be narrowed.
  uint8_t text[kSize] = {kSize - 1};
  std::copy_n(reason, kSize - 1, text + 1);
  EmitDebugText(text);
  return ErrCodecFailed;
}

// Gives the data that follow a sound frame header.
ResultCode Indeo3CheckFrameHeader(const Indeo32Frame& frame, const BandDrawRecord& band,
                                  ByteSpan& bitstream) {
  // With a loader, buffer_size counts even when it is 0, and then fails the test below. Without
  // one, 0 means that the size is unknown and the header test is skipped.
  const bool sized = frame.buffer_size > 0 || band.load_data;
  if (!band.data || (sized && frame.buffer_size < sizeof(FrameHeader)))
    return band.load_data ? ErrDataProcFailed : ErrBadCompressedData;
  const auto header = LoadNative<FrameHeader>(band.data);
  if (header.check != header.RightCheck()) return Reject("Frame header checksum error");

  if (band.load_data && header.bitstream_bytes > frame.buffer_size) return ErrDataProcFailed;
  // A known size without a loader decides the length, and the test above keeps the subtraction
  // from wrapping. Otherwise the header's own count is used, capped at INT32_MAX.
  const size_t length = sized && !band.load_data ? frame.buffer_size - sizeof header
                                                 : std::min<size_t>(header.bitstream_bytes, INT32_MAX);
  return LoadWholeFrame(band.data + sizeof header, length, band.load_data, bitstream);
}

ResultCode Indeo3ReadBitstreamHeader(ByteSpan bitstream, BitstreamHeader& header) {
  if (bitstream.size() < offsetof(BitstreamHeader, book_offset)) return ErrBadCompressedData;
  // Zeroed first, because a null frame may end before book_offset and the fields it lacks must not
  // hold leftovers. The last line demands the full header of other frames.
  header = {};
  std::memcpy(&header, bitstream.data(), std::min(bitstream.size(), sizeof header));
  if (header.version != BitstreamHeader::kSupportedVersion ||
      header.flags & BitstreamHeader::kUnsupportedFlags)
    return Reject("Bad bitstream header");
  return header.IsNullFrame() || bitstream.size() >= sizeof header ? ResultOK : ErrBadCompressedData;
}

// This waits until the frame is drawn, because those queued before it may be of the old size.
ResultCode FitPlanes(Indeo32Globals& globals, int width, int height) {
  if (globals.plane_memory && globals.width == width && globals.height == height) return ResultOK;
  // The old planes go before the new are allocated, so both need not fit in memory together. If
  // allocation fails, plane_memory stays null and the next frame tries again, whatever width and
  // height still say.
  FreePlanes(globals);
  const uint64_t bytes = PlaneSetsBytes(width, height);
  if (bytes > INT32_MAX) return ErrOutOfMemory;
  globals.plane_memory = static_cast<uint8_t*>(NewFixedBlock(static_cast<size_t>(bytes)));
  if (!globals.plane_memory) return LastMemoryError();
  globals.width = width;
  globals.height = height;
  globals.sets = MakePlaneSets(globals.plane_memory, width, height);
  return ResultOK;
}

}  // namespace

// Width, height and sets keep their old values, so plane_memory alone tells whether the sets may
// be used. A second call does nothing.
void FreePlanes(Indeo32Globals& globals) {
  if (globals.plane_memory) FreeFixedBlock(std::exchange(globals.plane_memory, nullptr));
}

ResultCode Indeo32_CDPreflight(Indeo32Globals& globals, DecompressParamBlock* params) {
  // The zero ends the list. The handle must already have room for three entries; it stays in the
  // globals and the parameter block merely borrows it.
  std::ranges::copy(std::array{kFormatYUVS, kFormatYUVU, PixelFormat{0}}, *globals.offered_formats);
  params->wanted_formats = globals.offered_formats;
  const ImageDescRecord& image = **params->description;
  AskForWholeFrames(*params->capabilities, image.height);
  // These formats store pixels in pairs that share chrominance, so a width of 161 asks for one
  // more column.
  params->capabilities->extend_width = static_cast<int16_t>(image.width & 1);
  return ResultOK;
}

ResultCode Indeo32_CDInitialize(Indeo32Globals&, BandCodecSetupRecord* setup) {
  setup->frame_record_size = sizeof(Indeo32Frame);
  return ResultOK;
}

ResultCode Indeo32_CDBeginBand(Indeo32Globals&, DecompressParamBlock* params, BandDrawRecord* band) {
  auto& frame = *static_cast<Indeo32Frame*>(band->frame_record);
  // Assigning the whole record also clears rows, which an undrawn band leaves that way. A negative
  // buffer size becomes 0, meaning unknown.
  frame = {
      .width = (*params->description)->width,
      .height = (*params->description)->height,
      .buffer_size = static_cast<size_t>(std::max(params->buffer_size, 0)),
      .format = params->destination.Format(),
  };
  if (frame.width <= 0 || frame.height <= 0) return ErrBadParameter;
  if (frame.format != kFormatYUVS && frame.format != kFormatYUVU) return ErrUnsupportedDestination;
  if (params->stop_line - params->start_line < kFewestDrawnLines) return ResultOK;
  return PlacePicture(*params, frame.width, frame.height, frame.rows);
}

ResultCode Indeo32_CDDrawBand(Indeo32Globals& globals, BandDrawRecord* band) {
  const auto& frame = *static_cast<const Indeo32Frame*>(band->frame_record);
  ByteSpan bitstream;
  BitstreamHeader header;
  if (const ResultCode error = Indeo3CheckFrameHeader(frame, *band, bitstream)) return error;
  if (const ResultCode error = Indeo3ReadBitstreamHeader(bitstream, header)) return error;
  // A null frame returns before the planes are touched, so the previous picture remains for later
  // frames to refer to.
  if (header.IsNullFrame()) return ResultOK;

  const PlaneSet* picture = nullptr;
  if (const ResultCode error = FitPlanes(globals, frame.width, frame.height)) return error;
  if (const ResultCode error = DecodeFrame(bitstream, BuiltInTables(), globals.sets, picture)) return error;
  DrawPlanes(*picture, frame.rows, frame.format);
  return ResultOK;
}

}  // namespace ferrolink::indeo3
