/*
 * Walks the frames of an MP3 buffer and boils their headers down to one wave format record.
 * mp3ImportScanStream feeds each frame's fields to running statistics and to two period detectors,
 * then decides from them whether the stream has a fixed block, a repeating block or a variable bit
 * rate. The statistics and detectors hold no usable state until Reset is called, and their answers
 * count only after the last Add. AnnouncedFrameCount stands apart: it reads a single frame for a
 * count that an encoder stored there.
 */
#include "sound/mp3/stream_summary.h"

#include <algorithm>

#include "sound/mp3/frame_sync.h"

namespace ferrolink::mp3 {
namespace {

// The bytes per bit rate of a frame, as the block size of a stream whose frames differ in length is figured.
constexpr double kMpeg1BytesPerBit = 144;
constexpr double kMpeg2BytesPerBit = 72;

// The frame count of a variable-rate stream stands in one of two information headers in its first frame: a
// summary where the side information ends, or a table header at a fixed place.
constexpr FourCharTag kSummaryHeaderTag = "Xing"_tag;
constexpr uint32_t kSummaryHasFrameCount = 0x1;
constexpr FourCharTag kTableHeaderTag = "VBRI"_tag;
constexpr size_t kTableHeaderOffset = 36;
constexpr size_t kTableHeaderFrameCountOffset = 50;

// With the 4 header bytes, an MPEG-1 stereo frame gives 4 + 32 = 36 and a mono one 4 + 17 = 21;
// the lower versions give 21 and 13.
size_t SummaryHeaderOffset(uint32_t header_word) {
  using namespace header_word;
  const bool mono = kChannelMode.Of(header_word) == kSingleChannel;
  const size_t side_information = kVersion.Of(header_word) == kMpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return kFrameHeaderBytes + side_information;
}

}  // namespace

// `constant` has to start true, because Add can only clear it. A summary without values therefore
// counts as constant, with an average of 0.
void FrameValueStats::Reset() { *this = {.constant = true}; }

void FrameValueStats::Add(int32_t value) {
  if (count == 0) {
    first = minimum = maximum = value;
  } else {
    constant = constant && value == first;
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
  }
  sum += value;
  ++count;
}

void FramePeriodDetector::Reset() {
  *this = {};
  std::ranges::fill(kept, -1);
}

// A period holds while every value equals the one kept at its index modulo that period. Lengths
// 417, 418, 417, 418 break period 1 at the second value but leave period 2, so BlockSum gives 835.
// Negative values are passed over and do not advance the count.
void FramePeriodDetector::Add(int32_t value) {
  if (value < 0) return;
  // Kept before the comparison, so a value that is the first at its place in a period is compared
  // with itself and breaks nothing.
  if (count < kLongestPeriod) kept[count] = value;
  for (int32_t period = 1; period <= kLongestPeriod; ++period) {
    if (value != kept[count % period]) broken[period - 1] = true;
  }
  ++count;
}

// With no values at all nothing is broken and the answer is 1; BlockSum then turns the -1 filler
// into 0.
int32_t FramePeriodDetector::Period() const {
  for (int32_t period = 1; period <= kLongestPeriod; ++period) {
    if (!broken[period - 1]) return period;
  }
  return 0;
}

int32_t FramePeriodDetector::BlockSum() const {
  const int32_t period = Period();
  int32_t sum = 0;
  for (int32_t index = 0; index < period; ++index) sum += std::max(kept[index], 0);
  return sum;
}

int32_t mp3ImportScanStream(ByteSpan buffer, Mp3WaveFormat& format, bool variable_allowed,
                            bool compute_block_size) {
  MpegFrameSync sync = MpegFrameSyncConstruct(buffer);
  MpegFrameSyncMarkFinal(sync);
  FrameValueStats channels, rate, bit_rate, padding, crc;
  for (FrameValueStats* stats : {&channels, &rate, &bit_rate, &padding, &crc}) stats->Reset();
  FramePeriodDetector lengths, bit_rates;
  lengths.Reset();
  bit_rates.Reset();

  int32_t first_offset = -1;
  for (MpegStatus status; (status = MpegFrameSyncNext(sync)) != MpegStatus::kEndOfData;) {
    if (status != MpegStatus::kFrame) continue;  // It searches on by itself.
    const FrameHeader& header = sync.header;
    // Frames of another rate, and so of another version, or of other channels begin another stream spliced
    // on: the stream is described by its first part alone, which ends there.
    if (rate.count > 0 && (header.sample_rate != rate.first || header.channels != channels.first)) break;
    if (first_offset < 0) first_offset = static_cast<int32_t>(sync.frame.data() - buffer.data());
    channels.Add(header.channels);
    rate.Add(header.sample_rate);
    bit_rate.Add(header.bit_rate);
    padding.Add(header.padded);
    crc.Add(header.has_crc);
    lengths.Add(header.bytes);
    bit_rates.Add(header.bit_rate);
  }
  if (first_offset < 0) return -1;

  StreamParameters stream = {.block_size = 1, .frames_per_block = 1};
  // A constant bit rate with changing padding keeps the block size of 1, which marks the block as
  // not fixed. In the other cases the block is one period of frame lengths; where no period holds,
  // both zeros are raised to 1.
  if (!(bit_rate.constant && !padding.constant)) {
    stream.block_size = static_cast<uint16_t>(std::max(lengths.BlockSum(), 1));
    stream.frames_per_block = static_cast<uint16_t>(std::max(lengths.Period(), 1));
    // The average of a constant 0 or 1 field is that value itself, so it serves as the flag.
    if (padding.constant)
      stream.flags |= padding.Average() ? Mp3WaveFormat::kAlwaysPadded : Mp3WaveFormat::kNeverPadded;
  }
  if (crc.constant) stream.flags |= crc.Average() ? Mp3WaveFormat::kAlwaysCrc : Mp3WaveFormat::kNeverCrc;

  const int32_t period = bit_rates.Period();
  // Over a whole period the mean is that of the pattern: 128000 and 160000 in turn give 144000.
  // Only a stream without a period is averaged over its frames and flagged as variable, so a short
  // repeating pattern still passes as constant.
  const int32_t average_bit_rate = period ? bit_rates.BlockSum() / period : bit_rate.Average();
  if (period == 0) stream.flags |= Mp3WaveFormat::kVariableBitRate;
  stream.channels = static_cast<uint16_t>(channels.Average());
  stream.sample_rate = static_cast<uint32_t>(rate.Average());
  stream.bytes_per_second = static_cast<uint32_t>(average_bit_rate / 8);

  // For 128000 bits per second at 44100 Hz, 128000 / 44100 * 144 is 417.96, cut to 417.
  if (stream.block_size == 1 && compute_block_size) {
    const double bytes_per_bit =
        stream.sample_rate <= kHighestMpeg2Rate ? kMpeg2BytesPerBit : kMpeg1BytesPerBit;
    stream.block_size = static_cast<uint16_t>(
        static_cast<int32_t>(static_cast<double>(average_bit_rate) / stream.sample_rate * bytes_per_bit) *
        stream.frames_per_block);
  }
  // Filled in even when the answer below is -1 for a refused variable rate; when no frame was
  // found, `format` is left as it was.
  format = MakeWaveFormat(stream);
  return (stream.flags & Mp3WaveFormat::kVariableBitRate) && !variable_allowed ? -1 : first_offset;
}

uint32_t AnnouncedFrameCount(ByteSpan first_frame) {
  if (first_frame.size() < kFrameHeaderBytes) return 0;
  const uint32_t word = LoadBig32(first_frame.data());
  if (!ParseFrameHeader(word)) return 0;

  ByteReader summary(first_frame);
  // Tag, flags and count are three consecutive words, read in that order. A summary without the
  // count flag falls through to the table header test.
  if (summary.Skip(SummaryHeaderOffset(word)) && summary.Has(3 * sizeof(uint32_t)) &&
      summary.Big32() == kSummaryHeaderTag) {
    const uint32_t flags = summary.Big32();
    if (flags & kSummaryHasFrameCount) return summary.Big32();
  }
  // The count ends at byte 54, so a shorter frame is not looked at, and the tag at 36 is then
  // within bounds too.
  if (first_frame.size() >= kTableHeaderFrameCountOffset + sizeof(uint32_t) &&
      LoadBig32(&first_frame[kTableHeaderOffset]) == kTableHeaderTag) {
    return LoadBig32(&first_frame[kTableHeaderFrameCountOffset]);
  }
  return 0;
}

}  // namespace ferrolink::mp3
