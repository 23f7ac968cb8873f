// Cutting a variable-rate stream into one sample reference for each frame.
#include <algorithm>

#include "sound/mp3/importer.h"
#include "sound/mp3/stream_summary.h"

namespace ferrolink::mp3 {
namespace {

// The share of a stream's bytes that its frames are taken to hold when nothing announces their count.
constexpr double kFrameShare = 1 / 1.1;

}  // namespace

ResultCode FlushBatch(mp3ImportGlobals& globals, Media media) {
  const uint32_t count = std::exchange(globals.batch_count, 0);
  if (count == 0) return ResultOK;
  const ResultCode error = AddMediaSampleReferenceList(media, globals.description,
                                                       static_cast<int32_t>(count), globals.batch, nullptr);
  if (!error) globals.unplaced += static_cast<TimeValue>(count) * SamplesPerFrame(globals.stream.sample_rate);
  return error;
}

int32_t mp3ImportScanFrames(mp3ImportGlobals& globals, Media media, ByteSpan buffer) {
  const int32_t frame_samples = SamplesPerFrame(globals.stream.sample_rate);
  size_t offset = 0;
  for (; buffer.size() - offset >= kFrameHeaderBytes;) {
    const auto header = ParseFrameHeader(LoadBig32(&buffer[offset]));
    if (!header || static_cast<uint32_t>(header->sample_rate) != globals.stream.sample_rate ||
        header->channels != globals.stream.channels) {
      return 0;  // The stream ends here.
    }
    const auto length = static_cast<size_t>(header->bytes);
    if (buffer.size() - offset < length) break;

    globals.batch[globals.batch_count++] = {
        .data_offset = globals.read_offset + static_cast<uint32_t>(offset),
        .sample_size = static_cast<uint32_t>(length),
        .sample_duration = static_cast<uint32_t>(frame_samples),
        .sample_count = 1};
    globals.recorded += frame_samples;
    if (globals.batch_count == globals.batch_capacity && FlushBatch(globals, media)) break;
    offset += length;
  }
  return static_cast<int32_t>(offset);
}

uint32_t CountFrames(const mp3ImportGlobals& globals, Media media, ByteSpan buffer) {
  if (const uint32_t announced = AnnouncedFrameCount(buffer)) return announced;
  const auto scanned = static_cast<int32_t>(globals.bytes_scanned * kFrameShare);
  if (globals.stream_bytes == 0 || scanned <= 0) return 0;
  // The frames so far, in proportion to the bytes that they take.
  Wide64 count = MediaSampleCount(media) + static_cast<Wide64>(globals.batch_count);
  ScaleWide(&count, static_cast<int32_t>(std::min<uint32_t>(globals.stream_bytes, INT32_MAX)), scanned);
  return static_cast<uint32_t>(std::clamp<Wide64>(count, 0, INT32_MAX));
}

}  // namespace ferrolink::mp3
