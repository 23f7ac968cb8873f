#include <gtest/gtest.h>

#include "sound/mp3/stream_summary.h"
#include "tests/support/bytes.h"

namespace ferrolink::mp3 {
namespace {

// Frames of the lower rates hold 576 samples, half as many as MPEG-1 frames, so the block size that a summary
// figures from their bit rate is half as large: trunc(bit rate / rate × 72).
TEST(Mp3StreamSummaryBlocks, FiguresTheBlockOfTheLowerRatesByTheirShorterFrames) {
  const struct {
    const char* what;
    uint32_t header_word;  // Stereo, no CRC, unpadded; every second frame is padded.
    int32_t frame_bytes, rate, bit_rate, block_size;
  } kCases[] = {
      // MPEG-2 at 24000 Hz, 64 kbit/s: frames of 576 × 64 × 125 / 24000 = 192 bytes.
      {"24000 Hz", 0xFFF38400, 192, 24000, 64000, 192},
      // MPEG-2.5 at 11025 Hz, 32 kbit/s: frames of trunc(576 × 32 × 125 / 11025) = 208 bytes.
      {"11025 Hz", 0xFFE34000, 208, 11025, 32000, 208},
  };
  for (const auto& [what, header_word, frame_bytes, rate, bit_rate, block_size] : kCases) {
    test::Bytes stream;
    for (int frame = 0; frame < 10; ++frame) {
      const bool padded = frame % 2 == 1;
      test::Bytes bytes(static_cast<size_t>(frame_bytes + (padded ? 1 : 0)));
      StoreBig32(bytes.data(), header_word | (padded ? 0x200U : 0));
      stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    Mp3WaveFormat format = {};
    EXPECT_EQ(mp3ImportScanStream(stream, format, false, true), 0) << what;
    EXPECT_EQ(format.wave.samples_per_second, static_cast<uint32_t>(rate)) << what;
    EXPECT_EQ(format.wave.average_bytes_per_second, static_cast<uint32_t>(bit_rate / 8)) << what;
    EXPECT_EQ(format.block_size, block_size) << what;
    EXPECT_EQ(format.frames_per_block, 1) << what;
  }
}

// A pattern of bit rates that repeats counts as a constant rate, whose average is that of one period even
// where the frames stop part-way through one: 128 and 160 kbit/s, five frames at 44100 Hz.
TEST(Mp3StreamSummaryBlocks, AveragesARepeatingPatternOverOnePeriod) {
  test::Bytes stream;
  for (int frame = 0; frame < 5; ++frame) {
    const bool fast = frame % 2 == 1;
    // Frames of trunc(1152 × 128 × 125 / 44100) = 417 and trunc(1152 × 160 × 125 / 44100) = 522 bytes.
    test::Bytes bytes(fast ? 522 : 417);
    StoreBig32(bytes.data(), fast ? 0xFFFBA000 : 0xFFFB9000);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  Mp3WaveFormat format = {};
  EXPECT_EQ(mp3ImportScanStream(stream, format, false, true), 0);
  EXPECT_EQ(format.wave.average_bytes_per_second, (128000U + 160000U) / 2 / 8);
  EXPECT_EQ(format.flags, Mp3WaveFormat::kNeverPadded | Mp3WaveFormat::kNeverCrc);
  EXPECT_EQ(format.block_size, 417 + 522);
  EXPECT_EQ(format.frames_per_block, 2);
}

}  // namespace
}  // namespace ferrolink::mp3
