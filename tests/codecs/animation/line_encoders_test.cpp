/*
 * Encodes single lines of pixels and compares the bytes with codes written out by hand. Encode()
 * picks an encoder by the depth and by whether there is a previous line, runs it into a buffer and
 * returns what it wrote. The tests build on it to check exact codes, near colours with the
 * write-back to the previous line, and the longest output over all patterns of a short line. One
 * more test checks the table from quality to tolerance directly.
 */
#include "codecs/animation/line_encoders.h"

#include <gtest/gtest.h>

#include "tests/support/bytes.h"

namespace ferrolink::animation {
namespace {

using test::Bytes;
using test::ByteWriter;

Bytes Repeat(const Bytes& unit, int count) {
  ByteWriter out;
  for (int i = 0; i < count; ++i) out.Add(unit);
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  ByteWriter out;
  for (const Bytes& part : parts) out.Add(part);
  return out;
}

// The buffer has exactly the worst-case size, so that the sanitizers see it overrun.
Bytes Encode(const EncoderSettings& settings, const Bytes& line, Bytes* previous = nullptr) {
  Bytes buffer(settings.shape.WorstCaseBytes());
  uint8_t* out = buffer.data();
  // The encoder moves `out` past the last byte it writes, so the bytes before it are the whole
  // code.
  PickLineEncoder(settings.shape.depth, previous)(settings, line.data(),
                                                  previous ? previous->data() : nullptr, out);
  return {buffer.data(), out};
}

const Bytes kA = {1, 2, 3, 4}, kB = {5, 6, 7, 8}, kZero = {0, 0, 0, 0};

// Above depth 1, a skip byte holds the number of skipped units plus 1. A positive count then
// announces literals, a negative one a run, 0 another skip byte, and 0xFF ends the line. So 200
// equal units become runs of 0x80 (-128) and 0xB8 (-72), and a skip of 300 becomes 0xFF (254), 0,
// 0x2F (46).
TEST(AnimationLineEncoders, WriteTheCodesThatTheFormatGives) {
  struct {
    const char* what;
    LineShape shape;
    // At depth 1 the units are 16-bit words, the first skip byte has its top bit set, skips are
    // stored as they are, and no end code follows the last word. A skip of 130 is 0xFF (127) with
    // the count 0xFF, which draws nothing, then 3.
    Bytes line, previous, codes;
  } cases[] = {
      {"runs end at 128", {32, 200}, Repeat(kA, 200), {}, Join({{1, 0x80}, kA, {0xB8}, kA, {0xFF}})},
      {"a literal's tail turns into a run",
       {32, 3},
       Join({kA, kB, kB}),
       {},
       Join({{1, 1}, kA, {0xFE}, kB, {0xFF}})},
      {"literals end at 127",
       {32, 128},
       Repeat(Join({kA, kB}), 64),
       {},
       Join({{1, 127}, Repeat(Join({kA, kB}), 63), kA, {1}, kB, {0xFF}})},
      {"24 bits drop the alpha", {24, 2}, {1, 7, 8, 9, 2, 7, 8, 9}, {}, {1, 0xFE, 7, 8, 9, 0xFF}},
      {"16 bits drop the top bit", {16, 2}, {0x92, 0x34, 0x12, 0x34}, {}, {1, 0xFE, 0x12, 0x34, 0xFF}},
      {"bits past the width are 0",
       {4, 11},
       {1, 2, 3, 4, 0xFF, 0xFF},
       {},
       Join({{1, 2}, kA, {0xFF, 0xF0, 0, 0, 0xFF}})},
      {"long skips are split",
       {8, 301 * 4},
       Join({Repeat(kZero, 300), kA}),
       Repeat(kZero, 301),
       Join({{0xFF, 0, 0x2F, 1}, kA, {0xFF}})},
      {"an unchanged rest is not coded",
       {32, 600},
       Join({kA, Repeat(kZero, 599)}),
       Repeat(kZero, 600),
       Join({{1, 1}, kA, {0xFF}})},
      {"an unchanged unit ends a run",
       {32, 4},
       Repeat(kA, 4),
       Join({kB, kB, kA, kB}),
       Join({{1, 0xFE}, kA, {0, 2, 1}, kA, {0xFF}})},
      {"an unchanged line", {32, 1}, kA, kA, {1, 0xFF}},
      {"an unchanged line of words", {1, 9}, {1, 0x80}, {1, 0xFF}, {0x80, 0xFF}},
      {"a skip of words goes with the next code",
       {1, 133 * 16},
       Join({Bytes(260), {1, 2, 3, 3, 3, 3}}),
       Bytes(266),
       {0xFF, 0xFF, 3, 1, 1, 2, 0, 0xFE, 3, 3}},
      {"a skip of 128 words is split too",
       {1, 129 * 16},
       Join({Bytes(256), {1, 2}}),
       Bytes(258),
       {0xFF, 0xFF, 1, 1, 1, 2}},
  };
  // Not const, because the encoder may write to the previous line. An empty one stands for none.
  for (auto& c : cases) {
    EXPECT_EQ(Encode({c.shape}, c.line, c.previous.empty() ? nullptr : &c.previous), c.codes) << c.what;
  }
}

TEST(AnimationLineEncoders, CloseColoursJoinRunsOrCountAsUnchangedAndOnlyCodedOnesAreWrittenBack) {
  RLESquaresTable squares;
  RLEBuildSquaresTable(squares);
  // Both limits are on the sum of squared channel differences: 289 for joining a run, 4 for
  // counting as unchanged. The last pixel differs from the previous line by 2 in one channel,
  // which is just within.
  const EncoderSettings settings = {{32, 4}, true, 17 * 17, 2 * 2, &squares};
  // From the first pixel: 8 x 8 + 15 x 15 is just within the limit; the third is near only the second.
  const Bytes line = {0, 100, 100, 100, 0, 92, 115, 100, 0, 92, 115, 101, 0, 0, 0, 2};
  Bytes previous(16);
  // A run is measured from its first pixel: the third is 64 + 225 + 1 = 290 away, so it becomes a
  // literal.
  EXPECT_EQ(Encode(settings, line, &previous), (Bytes{1, 0xFE, 0, 100, 100, 100, 1, 0, 92, 115, 101, 0xFF}));
  // The second pixel is written back with its own colour, not the run's, and the uncoded last one
  // keeps the old 0 instead of 2.
  EXPECT_EQ(previous, Join({Bytes(line.begin(), line.begin() + 12), kZero}));
}

// The tolerance does not simply fall as the quality rises: 0 gives less than 1 at 32 bits, and
// 0x401 gives the same as 1.
TEST(AnimationLineEncoders, TolerancesOfQualities) {
  const struct {
    CodecQuality quality;
    int at_16_bits, at_32_bits;
  } cases[] = {{0, 4, 0},     {1, 3, 17},    {0x100, 3, 10}, {0x200, 2, 6}, {0x300, 1, 2},
               {0x380, 0, 1}, {0x400, 0, 0}, {0x401, 3, 17}, {0x801, 0, 0}, {0x900, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(RLEQualityToTolerance(c.quality, 16), c.at_16_bits) << c.quality;
    EXPECT_EQ(RLEQualityToTolerance(c.quality, 32), c.at_32_bits) << c.quality;
  }
}

// Each unit is unchanged, new, or equal to its neighbour.
TEST(AnimationLineEncoders, NoPatternOfChangesOutgrowsTheWorstCase) {
  // Three states for each of 7 units make 3^7 = 2187 patterns.
  constexpr int kUnits = 7, kPatterns = 2187;
  for (const auto& [shape, unit_bytes] : {std::pair<LineShape, int>{{1, kUnits * 16}, 2},
                                          {{16, kUnits}, 2},
                                          {{24, kUnits}, 4},
                                          {{32, kUnits}, 4}}) {
    size_t longest = 0;
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
      ByteWriter line;
      // Each base-3 digit of the pattern sets one unit. The value starts at 1 and only grows, so a
      // changed unit is never 0 and cannot pass for an unchanged one.
      for (int x = 0, rest = pattern, value = 1; x < kUnits; ++x, rest /= 3) {
        line.Add(Bytes(unit_bytes, static_cast<uint8_t>(rest % 3 == 0   ? 0
                                                        : rest % 3 == 1 ? ++value
                                                                        : value)));
      }
      Bytes previous(line.Size());
      longest = std::max(longest, Encode({shape}, line, &previous).size());
    }
    EXPECT_LE(longest, static_cast<size_t>(shape.WorstCaseBytes())) << shape.depth;
  }
}

}  // namespace
}  // namespace ferrolink::animation
