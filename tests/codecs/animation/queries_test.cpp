/*
 * Opens the "rle " compressor through the host and checks its answers to calls that describe,
 * estimate, measure or probe rather than draw. Each test has its own codec instance from the
 * fixture and shares no state with the others. Frames are built by hand or from random lines, so
 * the expected sizes and hits follow from the bytes put in. Output variables mostly start at a
 * value the call must overwrite, so an answer that was never written fails too.
 */
#include <gtest/gtest.h>

#include "host/imaging/descriptions.h"
#include "host/imaging/procedures.h"
#include "host/memory/memory.h"
#include "tests/support/animation_frames.h"
#include "tests/support/host.h"

namespace ferrolink::animation {
namespace {

using namespace ImageCodecCalls;
using host::Call;
using test::Bytes;

// `instance` owns the component and `codec` only borrows it. Members are initialised in the order
// of declaration, so `instance` has to stay first.
class AnimationQueries : public testing::Test {
 protected:
  const host::UniqueInstance instance = test::Open(kImageCompressorType, "rle "_tag);
  const ComponentInstance codec = instance.get();
};

TEST_F(AnimationQueries, GenericCalls) {
  EXPECT_EQ(Call(codec, kVersion), 0x30016u);
  EXPECT_TRUE(Call(codec, kSupportsSelector, BaseCodecCalls::kRenderBand));
  EXPECT_TRUE(Call(codec, kSupportsSelector, kDecompressBand));
  EXPECT_FALSE(Call(codec, kSupportsSelector, 0x300));
  for (const int16_t refused : {-8, -6, 9, 41}) EXPECT_EQ(test::Send(codec, refused), 0x80008002) << refused;
}

TEST_F(AnimationQueries, CodecInformationIsLoadedAgainAfterAPurge) {
  const host::StrictMemory memory;
  // The second round repeats the query after `BeginAllocation` has run under `StrictMemory`, so an
  // answer that relies on a block surviving from the first round fails here.
  for (int i = 0; i < 2; ++i) {
    CodecInfoRecord info = {};
    ASSERT_EQ(Call(codec, kDescribeCodec, &info), ResultOK);
    // The name starts with a length byte, which the + 1 steps over. `STREQ` also needs a zero
    // after its last letter.
    EXPECT_STREQ(reinterpret_cast<const char*>(info.type_name + 1), "Animation");
    EXPECT_EQ(info.format_flags, 0x1FFFu);
    host::BeginAllocation();
  }
  EXPECT_EQ(Call(codec, kDescribeCodec, nullptr), ErrBadParameter);
}

TEST_F(AnimationQueries, WorstCaseSizes) {
  const SourceDataEntry map = {.type = kImageMapSourceType};
  // Five rows fit the pixel bytes plus 20 plus 15 a line: 100 x 10 at 24 bits is 3000 + 170 =
  // 3170, at 32 bits 4000 + 170 = 4170, a width of 0 leaves the 170 alone, and the single lines
  // give 4 + 35 and 300 + 35. Depth 40 needs as much as depth 8, and a map among the sources
  // doubles 41 to 82. The last row is refused: its pixels alone take 32767 x 32767 x 4 bytes, more
  // than an int32_t holds.
  const struct {
    int width, height;
    int16_t depth;
    int32_t size;  // -1 for a refusal.
    const SourceDataEntry* sources = nullptr;
  } cases[] = {
      // The larger of the picture uncoded and each line's allowance for its depth, worked by hand.
      {100, 10, 1, 391},
      {100, 10, 2, 541},
      {100, 10, 4, 971},
      {100, 10, 8, 1841},
      {100, 10, 16, 2561},
      {100, 10, 24, 3170},
      {100, 10, 32, 4170},
      {640, 480, 8, 540511},
      {640, 480, 40, 540511},
      {16, 1, 1, 41},
      {0, 10, 8, 170},
      {1, 1, 32, 39},
      {16, 1, 1, 82, &map},
      {16, 1, 3, -1},
      // Widths at which each allowance's division comes out even.
      {97, 10, 1, 391},
      {101, 10, 16, 2591},
      {100, 1, 24, 335},
      {32767, 32767, 32, -1},
  };
  for (const auto& c : cases) {
    const Rect16 rect = Rect16::OfSize(c.width, c.height);
    // The same -1 marks a refusal in the table, so a refused call must also leave `size`
    // untouched.
    int32_t size = -1;
    const ResultCode result =
        c.sources ? Call(codec, kWorstCaseSizeWithSources, nullptr, &rect, c.depth, 0, c.sources, &size)
                  : Call(codec, kWorstCaseCompressedSize, nullptr, &rect, c.depth, 0, &size);
    EXPECT_EQ(result, c.size < 0 ? ErrBadParameter : ResultOK);
    EXPECT_EQ(size, c.size);
  }
}

TEST_F(AnimationQueries, EstimatesSayWhichQualitiesAreHonoured) {
  const struct {
    int16_t depth;
    CodecQuality spatial, temporal, honoured_spatial, honoured_temporal;
  } cases[] = {{8, 512, 512, 1024, 1024}, {36, 0, 0, 1024, 0}, {32, 0, 5, 1, 5}};
  // Copied rather than referenced, because the call replaces both qualities in place and the table
  // is const. At depth 32, for instance, a spatial quality of 0 comes back as 1 while a temporal 5
  // stays 5.
  for (auto c : cases) {
    // Starts at 1 so that the expected 0 has to come from the call.
    uint32_t time = 1;
    ASSERT_EQ(Call(codec, kEstimateCompressTime, nullptr, nullptr, c.depth, &c.spatial, &c.temporal, &time),
              ResultOK);
    EXPECT_EQ(std::tuple(c.spatial, c.temporal, time),
              std::tuple(c.honoured_spatial, c.honoured_temporal, 0u));
  }
}

TEST_F(AnimationQueries, MeasuringAddsTheChunksWholeOrInPieces) {
  // The atom is 4 + 4 + 112 = 120 bytes and the chunk after it claims 500, its own size field
  // included. The buffer runs on to 724 bytes, so 620 can only come from adding the two sizes.
  const Bytes data =
      test::ByteWriter().Big32(0x80000000 + 120).Tag("imap"_tag).Zeros(112).Big32(500).Zeros(600);
  int32_t size = 0;
  EXPECT_EQ(Call(codec, kMeasureCompressedImage, nullptr, data.data(), 0, nullptr, &size), ResultOK);
  // Clears `size` so that the second call can't pass on the first one's answer.
  EXPECT_EQ(std::exchange(size, 0), 620);

  host::PieceLoader pieces(data, 4);
  const DataProcRecord load = pieces.Procedure();
  EXPECT_EQ(Call(codec, kMeasureCompressedImage, nullptr, pieces.Data(), 0, &load, &size), ResultOK);
  EXPECT_EQ(size, 620);
}

TEST_F(AnimationQueries, ProbesFindWhatAFrameWrites) {
  constexpr int kWidth = 24, kFirst = 2, kLines = 3;
  test::Random random;
  for (const int depth : {8, 16, 24, 32}) {
    const auto description = host::NewDescription("rle "_tag, kWidth, 6, depth);
    const test::AnimationLines lines = test::RandomAnimationLines(random, depth, kWidth, kLines);
    const Bytes frame = test::AnimationChunk(kFirst, kLines, lines.data);
    // Both loops go one step beyond the picture on every side, to show that points outside it are
    // answered with a miss and not an error.
    for (int16_t y = -1; y < 7; ++y) {
      for (int16_t x = -1; x <= kWidth; ++x) {
        const bool inside = y >= kFirst && y < kFirst + kLines && x >= 0 && x < kWidth;
        // At depth 8 a unit is four pixels, so x = 6 is byte 2 of unit 1; at the other depths it
        // is one pixel. An empty unit is one that the frame leaves alone.
        const Bytes unit = inside ? lines.units[y - kFirst][depth == 8 ? x / 4 : x] : Bytes();
        // An 8-bit hit reports the pixel's own value, so a written 0 looks like a miss. Deeper
        // pixels report just 1.
        const int expected = unit.empty() ? 0 : depth == 8 ? unit[x % 4] : 1;
        uint8_t byte = 0xAA;
        uint32_t word = 0xAA;
        ASSERT_EQ(Call(codec, kProbePoint, description.get(), frame.data(), 0, Point16{y, x}, &byte),
                  ResultOK);
        ASSERT_EQ(
            Call(codec, kProbePointWithFlags, description.get(), frame.data(), 0, Point16{y, x}, &word, 0),
            ResultOK);
        ASSERT_EQ(byte, expected) << depth << " at " << x << ", " << y;
        // The call with flags gives only 0 or 1, even at depth 8.
        ASSERT_EQ(word, expected != 0);
      }
    }
  }
}

// A map is probed at its own width and height, which may be more than the picture's, and a line count of 0 in
// a header is the height of what it heads.
TEST_F(AnimationQueries, ProbesReadTheSizesThatTheFrameGives) {
  // A line starts with a skip count one above the units skipped, so 1 skips none. A positive code
  // counts literal units of four bytes, 0xFE is -2 and repeats one unit twice, and 0xFF ends the
  // line. The second line thus reads 11 12 13 14 11 12 13 14, and x = 6 finds 13.
  test::ByteWriter map_lines;
  map_lines.Add({1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF});                    // A literal of two units,
  map_lines.Add({1, 0xFE, 11, 12, 13, 14, 0xFF});                         // then a run of two,
  map_lines.Add({1, 1, 21, 22, 23, 24, 0xFF});                            // and two lines more than
  const Bytes map_data = map_lines.Add({1, 1, 31, 32, 33, 34, 0xFF, 0});  // the picture has.
  // The 22 bytes are two sizes and a tag of 4 each and five 16-bit fields. The inner size is 8
  // less, since it leaves out the atom's own size and tag.
  const uint32_t map_length = 22 + map_data.size();
  const Bytes mapped = test::ByteWriter()
                           .Big32(0x80000000 + map_length)
                           .Tag("imap"_tag)
                           .Big32(0x40000000 + map_length - 8)
                           .Big16(8)
                           .Big16(0)
                           .Big16(0)
                           .Big16(4)
                           .Big16(8)
                           .Add(map_data)
                           .Add(test::AnimationChunk({0}));
  const Bytes all_lines = test::AnimationChunk(1, 0, {1, 1, 0, 0, 0, 9, 0xFF, 1, 1, 0, 0, 0, 7, 0xFF, 0});
  const struct {
    const char* what;
    Bytes frame;
    Point16 point;
    uint8_t hit;
  } cases[] = {
      {"past the picture's width", mapped, {1, 6}, 13},
      {"the map's last pixel", mapped, {1, 7}, 14},
      {"the map's first line", mapped, {0, 5}, 6},
      {"the map's last line, below the picture's", mapped, {3, 2}, 33},
      {"the line of the first coded line", all_lines, {1, 0}, 1},
      {"the line after it", all_lines, {2, 0}, 1},
      {"above the first coded line", all_lines, {0, 0}, 0},
      {"another atom is no map",
       test::ByteWriter().Big32(0x80000010).Tag("junk"_tag).Zeros(8).Add(all_lines),
       {1, 0},
       1},
  };
  const auto description = host::NewDescription("rle "_tag, 4, 3, 32);
  for (const auto& c : cases) {
    uint8_t hit = 0xAA;
    EXPECT_EQ(Call(codec, kProbePoint, description.get(), c.frame.data(), 0, c.point, &hit), ResultOK)
        << c.what;
    EXPECT_EQ(hit, c.hit) << c.what;
  }
}

}  // namespace
}  // namespace ferrolink::animation
