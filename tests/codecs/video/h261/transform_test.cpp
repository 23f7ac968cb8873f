/*
 * Checks the inverse transform against flat blocks, a floating point transform and the fixed-point
 * model. Transformed is the common path: it puts zigzag levels into a CoefficientBlock through
 * H261Dezigzag, runs the given Form and returns the samples as ints. Since the Form is a
 * parameter, H261IdctFull and TransformBlock can be held to the same results.
 */
#include "codecs/video/h261/transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/h261_model.h"

namespace ferrolink::test::h261 {
namespace {

using Form = void (*)(const CoefficientBlock&, Block&);

Samples Transformed(Form form, const Levels& levels, int quantiser) {
  CoefficientBlock coefficients = {};
  for (int position = 0; position < kBlockSamples; ++position) {
    if (levels[position])
      H261Dezigzag(coefficients, position, static_cast<int8_t>(levels[position]),
                   kSharedTables.dequant[quantiser]);
  }
  Block block;
  form(coefficients, block);
  Samples samples;
  for (int i = 0; i < kBlockSamples; ++i) samples[i] = block.rows[i / 8][i % 8];
  return samples;
}

TEST(H261Transform, ZigzagIsTheStandardOrder) {
  const int order[kBlockSize][kBlockSize] = {
      {1, 2, 6, 7, 15, 16, 28, 29},     {3, 5, 8, 14, 17, 27, 30, 43},    {4, 9, 13, 18, 26, 31, 42, 44},
      {10, 12, 19, 25, 32, 41, 45, 54}, {11, 20, 24, 33, 40, 46, 53, 55}, {21, 23, 34, 39, 47, 52, 56, 61},
      {22, 35, 38, 48, 51, 57, 60, 62}, {36, 37, 49, 50, 58, 59, 63, 64}};
  for (int i = 0; i < kBlockSamples; ++i) EXPECT_EQ(order[kZigzag[i].row][kZigzag[i].column], i + 1);
}

TEST(H261Transform, LoneLevelsGiveFlatBlocks) {
  // Level 2 at quantiser 4 becomes 4 x 5 - 1 = 19, and an eighth of that, 2.375, rounds to 2.
  // Level 40 at 31 would be 31 x 81 = 2511, but is limited to 2047 and gives 256. Quantiser 0
  // turns every level into 0.
  const int cases[][3] = {{2, -1, -1}, {3, 1, 1}, {4, 2, 2}, {31, 40, 256}, {31, -128, -256}, {0, 100, 0}};
  for (const auto& [quantiser, level, value] : cases)
    EXPECT_EQ(std::ranges::count(Transformed(TransformBlock, {level}, quantiser), value), 64) << level;
}

// As in the standard's Annex A, the coefficients are those of random differences and both results are
// rounded.
TEST(H261Transform, StaysWithinOneOfTheFloatingPointTransform) {
  Random random;
  for (int trial = 0; trial < 1500; ++trial) {
    // Wide differences need a quantiser of at least 4, where level 127 stands for about 1016. At 1
    // the clamp below would cut coefficients off near 254.
    const int range = std::array{5, 255, 300}[trial % 3], quantiser = random.Between(range > 5 ? 4 : 1, 8);
    Samples differences;
    for (int& value : differences) value = random.Between(-range, range);
    const RealBlock coefficients = ForwardDct(differences);
    Levels levels;
    std::ranges::transform(kZigzag, levels.begin(), [&](Frequency at) {
      return std::clamp(static_cast<int>(coefficients[at.row * 8 + at.column] / (2 * quantiser)), -127, 127);
    });
    const RealBlock exact = InverseDct(Dequantise(levels, quantiser, false));
    const Samples samples = Transformed(H261IdctFull, levels, quantiser);
    for (int i = 0; i < kBlockSamples; ++i)
      ASSERT_LE(std::abs(samples[i] - std::lround(exact[i])), 1) << trial;
  }
}

// Every extent, with levels large enough to make the arithmetic wrap.
TEST(H261Transform, ReducedFormsEqualTheFullOneAndThatTheModel) {
  Random random;
  for (int trial = 0; trial < 64 * 14; ++trial) {
    // Each 64 trials go through all pairs of last row and last column. From one 64 to the next,
    // largest grows through 1, 3, 7 and so on to 127, and then starts again.
    const int last_row = trial % 8, last_column = trial / 8 % 8, largest = (2 << trial / 64 % 7) - 1;
    const int quantiser = random.Below(kQuantisers);
    Levels levels;
    std::ranges::transform(kZigzag, levels.begin(), [&](Frequency at) {
      return at.row <= last_row && at.column <= last_column ? random.Between(-largest - 1, largest) : 0;
    });
    Samples expected = FixedInverseDct(Dequantise(levels, quantiser, false));
    // The transform's samples are limited to 16 bits, so the model's ints have to be limited too
    // before they can be equal.
    for (int& value : expected) value = std::clamp<int>(value, INT16_MIN, INT16_MAX);
    ASSERT_EQ(Transformed(H261IdctFull, levels, quantiser), expected) << trial;
    ASSERT_EQ(Transformed(TransformBlock, levels, quantiser), expected) << trial;
  }
}

}  // namespace
}  // namespace ferrolink::test::h261
