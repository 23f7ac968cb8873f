/*
 * Checks the host's fixed-point arithmetic: rounding, saturation, roots, sines and byte order.
 * Expected values are either worked out exactly, at the very points where rounding turns or a
 * range ends, or computed in double precision. Several services change a value through its
 * address, so small helpers wrap them to make each usable as an expression.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/services.h"
#include "tests/support/bytes.h"

namespace ferrolink::host {
namespace {

Wide64 Scaled(Wide64 value, int32_t multiplier, int32_t divisor) {
  ScaleWide(&value, multiplier, divisor);
  return value;
}

Fixed16 FromDouble(double value) {
  // The 1 gives away a call that stores nothing where 0 is expected, as for a NaN.
  Fixed16 result = 1;
  DoubleToFixedByAddress(&result, &value);
  return result;
}

// In units of the last place, 3 * 0x8000 / 0x10000 is 1.5 and becomes 2, while 0x7FFF leaves it
// just under the half and gives 1. Negative values must mirror this, so -1.5 becomes -2.
TEST(FixedPoint, RoundsToNearestWithHalvesAwayFromZero) {
  for (const int sign : {1, -1}) {
    EXPECT_EQ(FixedProduct(sign * 3, 0x8000), sign * 2);
    EXPECT_EQ(FixedProduct(sign * 3, 0x7FFF), sign);
    EXPECT_EQ(FixedQuotient(2, sign * 3), sign * 0xAAAB);
    EXPECT_EQ(FixedQuotient(sign, 3), sign * 0x5555);
    EXPECT_EQ(RoundFixedToShort(sign * 0x28000), sign * 3);
    EXPECT_EQ(FractionToFixed(sign * (kFractOne + 0x2000)), sign * 0x10001);
    EXPECT_EQ(ScaleByRatio(sign * 99, 0x1000000, 0x640000), sign * 253);
    EXPECT_EQ(FromDouble(sign * 2.5 / kFixedOne), sign * 3);
    // The product takes 94 bits.
    EXPECT_EQ(Scaled(INT64_MAX, sign * (INT32_MAX - 1), INT32_MAX), sign * (INT64_MAX - 0x100000002));
  }
  const Fixed16 fixed = -0x18000;
  double real = 0;
  FixedToDoubleByAddress(&real, &fixed);
  EXPECT_EQ(real, -1.5);
}

TEST(FixedPoint, Saturates) {
  EXPECT_EQ(FixedProduct(INT32_MIN, INT32_MIN), INT32_MAX);
  EXPECT_EQ(FixedQuotient(INT32_MIN, -1), INT32_MAX);
  // Division by zero saturates by the sign of the dividend, and 0 / 0 gives 0.
  EXPECT_EQ(FixedQuotient(-1, 0), INT32_MIN);
  EXPECT_EQ(FixedQuotient(0, 0), 0);
  // The largest Fixed16 is just under 32768, to which it would round, and that no longer fits a
  // short.
  EXPECT_EQ(RoundFixedToShort(INT32_MAX), INT16_MAX);
  EXPECT_EQ(IntegerToFixed(40000), INT32_MAX);
  EXPECT_EQ(FromDouble(-1e300), INT32_MIN);
  EXPECT_EQ(FromDouble(std::nan("")), 0);
  EXPECT_EQ(Scaled(INT64_MIN, 1, -1), INT64_MAX);
  // The product is 2^94, but the quotient fits again, so only the final result may be clamped.
  EXPECT_EQ(Scaled(INT64_MIN, INT32_MIN, INT32_MIN), INT64_MIN);
  EXPECT_EQ(Scaled(INT64_MAX, -3, 2), INT64_MIN);

  const Wide64 large = INT64_MAX - 1;
  Wide64 value = 5;
  AddWideInPlace(&large, &value);
  EXPECT_EQ(value, INT64_MAX);
  // INT64_MAX less INT64_MAX - 1 is 1, the next step still fits, and the third would pass
  // INT64_MIN and stops there.
  for (const Wide64 expected : {Wide64{1}, 1 - large, INT64_MIN}) {
    SubtractWideInPlace(&large, &value);
    EXPECT_EQ(value, expected);
  }
}

// Half way between r and r + 1 the square is r*r + r + 1/4, so r*r + r still belongs to r and the
// next integer to r + 1. For r = 2 that means 3 to 6.
TEST(FixedPoint, RootsChangeExactlyHalfWayBetweenSquares) {
  const auto root_of = [](uint64_t value) {
    // Larger values turn negative in this cast, and the root must read them as unsigned.
    const auto wide = static_cast<Wide64>(value);
    return SquareRootOfWide(&wide);
  };
  for (const uint64_t root : {1u, 2u, 46341u, 94906267u, 0x80000000u, 3037000500u, 0xFFFFFFFEu}) {
    EXPECT_EQ(root_of(root * root - root + 1), root);
    EXPECT_EQ(root_of(root * root + root), root);
    EXPECT_EQ(root_of(root * root + root + 1), root + 1);
  }
  EXPECT_EQ(root_of(0), 0u);
  // The nearest root would be 2^32, one more than the result can hold.
  EXPECT_EQ(root_of(UINT64_MAX), UINT32_MAX);
  // A root of a 30-bit fraction comes out scaled by 2^15, so doubling it gives a Fixed16: the root
  // of 640000 is 800.
  EXPECT_EQ(2 * FractionSquareRoot(640 * 640 + 480 * 480), 800 * kFixedOne);
  EXPECT_EQ(FractionSquareRoot(-1), 0);
}

TEST(FixedPoint, SineAndCosineAreTheNearestFractions) {
  std::vector<Fixed16> angles = {INT32_MIN, INT32_MAX, -1};
  for (int degrees = -360; degrees <= 450; degrees += 15) angles.push_back(degrees * kFixedOne);
  test::Random random;
  while (angles.size() < 500) angles.push_back(static_cast<Fixed16>(random.Next()));
  for (const Fixed16 angle : angles) {
    const double radians = angle * std::numbers::pi / (180.0 * kFixedOne);
    Fract30 cosine = 0;
    // Rounding to the nearest accounts for 0.5 of a unit, and the rest allows for the error of the
    // double reference.
    EXPECT_NEAR(SineAndCosineOfDegrees(angle, &cosine), std::sin(radians) * kFractOne, 0.501) << angle;
    EXPECT_NEAR(cosine, std::cos(radians) * kFractOne, 0.501) << angle;
  }
}

TEST(ByteOrder, FlipsEachFieldOfStoredValues) {
  auto mode = LoadNative<DrawModeRecord>("\0\0\1\2\3\4\5\6\7\10");
  FlipRecordByteOrder(&mode);
  EXPECT_EQ(uint32_t{mode.mode}, 0x0102u);
  // The colour's fields flip one by one: red 0x0304 stays in front of green 0x0506, which a flip
  // of the whole word would exchange.
  EXPECT_EQ(LoadLittle32(&mode.color), 0x05060304u);
  EXPECT_EQ(int{mode.color.blue}, 0x0708);

  auto wide = LoadNative<Wide64>("\1\2\3\4\5\6\7\10");
  ConvertWideValue(&wide);
  EXPECT_EQ(wide, 0x0102030405060708);

  Matrix3x3 matrix = kIdentityMatrix;
  FlipMatrixByteOrder(&matrix);
  // 1.0 is 0x00010000 as a Fixed16 and 0x40000000 as a Fract30, hence the two different flipped
  // words.
  EXPECT_EQ(matrix, (Matrix3x3{0x100, 0, 0, 0, 0x100, 0, 0, 0, 0x40}));
}

}  // namespace
}  // namespace ferrolink::host
