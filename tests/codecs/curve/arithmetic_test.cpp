/*
 * Checks fixed-point products, quotients, midpoints and quadratic curves at rounding ties and at
 * the limits of 32 bits.
 */
#include <gtest/gtest.h>

#include "codecs/curve/quadratics.h"

namespace ferrolink::curve {
namespace {

TEST(CurveArithmetic, RoundsHalvesUpAndSaturatesQuotients) {
  EXPECT_EQ(MultiplyFixed(0x18000, 0x18000), 0x24000);
  EXPECT_EQ(MultiplyFixed(1, 0x8000), 1);
  EXPECT_EQ(MultiplyFract(-12345, kFractOne), -12345);
  EXPECT_EQ(DivideToFract(1, 2), kFractOne / 2);
  // Half a unit below 0 rounds up to 0, just as half a unit above it gives 1.
  EXPECT_EQ(MultiplyFixed(-1, 0x8000), 0);
  EXPECT_EQ(DivideFixed(-0x10000, 0x30000), -0x5555);
  // Over zero the dividend's sign picks the limit, and 0 counts as positive.
  EXPECT_EQ(DivideFixed(0, 0), INT32_MAX);
  EXPECT_EQ(DivideFixed(-1, 0), INT32_MIN);
  EXPECT_EQ(MultiplyDivide(INT32_MIN, 1, -1), INT32_MAX);
  EXPECT_EQ(Midpoint(-3, -5), -4);
  EXPECT_EQ(Midpoint(INT32_MAX, INT32_MAX), INT32_MAX);
}

TEST(CurveArithmetic, QuadraticsHoldAtTheEndsOfTheRange) {
  EXPECT_EQ(QuadPointAt(0, 0x10000, 0x20000, kFractOne / 2), 0x10000);
  EXPECT_EQ(QuadPointAt(INT32_MIN, INT32_MAX, INT32_MIN, kFractOne), INT32_MIN);
  // (a + 2b + c) / 4 is half a unit from 0 here.
  EXPECT_NEAR(QuadPointAt(INT32_MAX, INT32_MIN, INT32_MAX, kFractOne / 2), 0, 1);
  EXPECT_NEAR(QuadExtremum(INT32_MIN, INT32_MAX, INT32_MIN), 0, 1);
  EXPECT_EQ(QuadTurningPoint(INT32_MIN, INT32_MAX, INT32_MIN), kFractOne / 2);
}

}  // namespace
}  // namespace ferrolink::curve
