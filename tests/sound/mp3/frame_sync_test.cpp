/*
 * Checks three things: the parsing of single 32-bit frame headers, the walk from frame to frame
 * through a buffer, and the silent frames made for a sample rate. The walk tests run through
 * Follow, which drives one sync object to the end of its data and turns its statuses into a list
 * of offsets. Expected lengths come from the Layer III rule: 144 × bit rate / sample rate for
 * MPEG-1, 72 × for the lower versions, truncated, plus one byte when padded.
 */
#include "sound/mp3/frame_sync.h"

#include <gmock/gmock.h>

#include "sound/mp3/silent_frames.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

namespace ferrolink::mp3 {
namespace {

using test::Bytes;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::Optional;

TEST(Mp3FrameHeader, GivesTheFieldsOfEachVersion) {
  // 144 × 128000 / 44100 is 417.96, cut to 417, and the padding bit makes it 418.
  EXPECT_THAT(ParseFrameHeader(0xFFFB9240), Optional(FieldsAre(kMpeg1, false, true, 2, 44100, 128000, 418)));
  EXPECT_THAT(ParseFrameHeader(0xFFFAEAC0), Optional(FieldsAre(kMpeg1, true, true, 1, 32000, 320000, 1441)));
  EXPECT_THAT(ParseFrameHeader(0xFFF3C4C0), Optional(FieldsAre(kMpeg2, false, false, 1, 24000, 128000, 384)));
  EXPECT_THAT(ParseFrameHeader(0xFFE3E080),
              Optional(FieldsAre(kMpeg25, false, false, 2, 11025, 160000, 1044)));
  // No sync, the reserved version, Layer II, the free format, and the forbidden bit and sample rates.
  for (const uint32_t word : {0xFFDB9000, 0xFFEB9000, 0xFFFD9000, 0xFFFB0000, 0xFFFBF000, 0xFFFB9C00}) {
    EXPECT_FALSE(ParseFrameHeader(word)) << std::hex << word;
  }
}

TEST(Mp3FrameHeader, KnowsEveryBitRateOfEachVersion) {
  constexpr int kMpeg1Kilobits[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  constexpr int kMpeg2Kilobits[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  // At sample rate index 1 (48000, 24000 and 12000 Hz) a frame takes 3, 3 and 6 bytes for each kbit/s.
  const struct {
    uint32_t word;
    const int* kilobits;
    int bytes_per_kilobit;
  } kVersions[] = {
      {0xFFFB0400, kMpeg1Kilobits, 3}, {0xFFF30400, kMpeg2Kilobits, 3}, {0xFFE30400, kMpeg2Kilobits, 6}};
  for (const auto& [word, kilobits, bytes_per_kilobit] : kVersions) {
    // Indices 0 and 15 are left out: they are the free format and the forbidden value, which the
    // parser refuses.
    for (uint32_t index = 1; index <= 14; ++index) {
      const auto header = ParseFrameHeader(word | index << 12);
      ASSERT_TRUE(header) << std::hex << word << " " << index;
      EXPECT_EQ(header->bit_rate, kilobits[index - 1] * 1000) << std::hex << word << " " << index;
      EXPECT_EQ(header->bytes, kilobits[index - 1] * bytes_per_kilobit) << std::hex << word << " " << index;
    }
  }
}

// The offset of each frame up to the end of the data, and -1 for each loss of sync.
std::vector<ptrdiff_t> Follow(const Bytes& data) {
  MpegFrameSync sync = MpegFrameSyncConstruct(data);
  MpegFrameSyncMarkFinal(sync);
  std::vector<ptrdiff_t> found;
  for (MpegStatus status; (status = MpegFrameSyncNext(sync)) != MpegStatus::kEndOfData;) {
    // The offset is a pointer difference, so it holds only while the frame is a view into `data`
    // itself.
    found.push_back(status == MpegStatus::kFrame ? sync.frame.data() - data.data() : -1);
  }
  return found;
}

TEST(Mp3FrameSync, FollowsOnlyHeadersThatTheNextConfirms) {
  const Bytes a = test::MakeLayer3Frames({.rate = 48000, .bit_rate = 32000}, 1)[0];  // 96 bytes.
  const Bytes b = test::MakeLayer3Frames({.rate = 32000, .bit_rate = 32000}, 1)[0];  // 144 bytes.
  const Bytes long_header = {0xFF, 0xFB, 0xE8, 0x00};
  const Bytes cut(a.begin(), a.end() - 1);

  EXPECT_THAT(Follow(test::Join({{0xFF, 0xFF, 0}, a, a, cut})), ElementsAre(3, 99));
  // The stray header claims 144 × 320000 / 32000 = 1440 bytes, past the end of the data, so no
  // header confirms it.
  EXPECT_THAT(Follow(test::Join({long_header, a, a})), ElementsAre(4, 100));
  EXPECT_THAT(Follow(test::Join({a, b, b})), ElementsAre(96, 240));
  // The frame at 96 still counts, as the one before it led there; the change of rate shows only at
  // 192.
  EXPECT_THAT(Follow(test::Join({a, a, b, b})), ElementsAre(0, 96, -1, 192, 336));
  EXPECT_THAT(Follow(a), ElementsAre());
}

TEST(Mp3SilentFrames, HaveTheLowestBitRateOfEachSampleRate) {
  const struct {
    int rate, channels, size;
    uint32_t header;
  } kCases[] = {{8000, 2, 72, 0xFFE21800},   {11025, 2, 52, 0xFFE21000},  {12000, 2, 48, 0xFFE21400},
                {16000, 2, 36, 0xFFF21800},  {22050, 1, 26, 0xFFF210C0},  {24000, 2, 24, 0xFFF21400},
                {32000, 2, 144, 0xFFFA1800}, {44100, 2, 104, 0xFFFA1000}, {48000, 2, 96, 0xFFFA1400}};
  for (const auto& [rate, channels, size, header] : kCases) {
    const SilentFrame frame = MakeSilentFrame(rate, channels);
    // These headers announce a CRC, so the word after the header takes its place; zeros fill the
    // rest.
    EXPECT_EQ(Bytes(frame.bytes, frame.bytes + frame.size),
              test::ByteWriter().Big32(header).Big16(0xFECA).Zeros(size - 6).Get());
  }
  // A rate outside the MPEG set gives an empty frame, not one of the nearest rate.
  EXPECT_EQ(MakeSilentFrame(44000, 2).size, 0U);
}

}  // namespace
}  // namespace ferrolink::mp3
