// Fixed-point and wide arithmetic. A wide value may lie in a packed record, so it is loaded and stored.
#include "host/arithmetic/rounding.h"
#include "host/services.h"

namespace ferrolink::host {
namespace {

constexpr int kFixedBits = 16;
constexpr int kFractBits = 30;

constexpr uint64_t Magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

constexpr int64_t WideLimit(bool negative) { return negative ? INT64_MIN : INT64_MAX; }

constexpr int64_t DropBits(int64_t value, int bits) {
  return (value + (int64_t{1} << (bits - 1)) - (value < 0)) >> bits;
}

uint32_t NearestRoot(uint64_t value) {
  // The estimate is off by one at most.
  auto root = static_cast<uint64_t>(std::min<double>(std::sqrt(static_cast<double>(value)), UINT32_MAX));
  if (root * root > value) --root;
  if (value - root * root > root) ++root;
  return static_cast<uint32_t>(std::min<uint64_t>(root, UINT32_MAX));
}

}  // namespace

int64_t MultiplyAndDivide(int64_t value, int32_t multiplier, int32_t divisor) {
  if (value == 0 || multiplier == 0) return 0;
  const bool negative = (value < 0) ^ (multiplier < 0) ^ (divisor < 0);
  if (divisor == 0) return WideLimit(negative);

  // Dividing first leaves a remainder whose product fits in 64 bits.
  const uint64_t v = Magnitude(value), m = Magnitude(multiplier), d = Magnitude(divisor);
  int64_t result = 0;
  if (__builtin_mul_overflow(v / d, m, &result) ||
      __builtin_add_overflow(result, (v % d * m + d / 2) / d, &result)) {
    return WideLimit(negative);
  }
  return negative ? -result : result;
}

int32_t ScaleByRatio(int32_t value, int32_t multiplier, int32_t divisor) {
  return Saturate<int32_t>(MultiplyAndDivide(value, multiplier, divisor));
}

Fixed16 FixedProduct(Fixed16 a, Fixed16 b) { return Saturate<Fixed16>(DropBits(int64_t{a} * b, kFixedBits)); }
Fixed16 FixedQuotient(Fixed16 dividend, Fixed16 divisor) {
  return ScaleByRatio(dividend, kFixedOne, divisor);
}
int16_t RoundFixedToShort(Fixed16 value) { return Saturate<int16_t>(DropBits(value, kFixedBits)); }
Fixed16 IntegerToFixed(int32_t value) { return Saturate<Fixed16>(int64_t{value} * kFixedOne); }
Fixed16 FractionToFixed(Fract30 value) { return Saturate<Fixed16>(DropBits(value, kFractBits - kFixedBits)); }

Fract30 FractionSquareRoot(Fract30 value) {
  return value > 0 ? static_cast<Fract30>(NearestRoot(Magnitude(value) << kFractBits)) : 0;
}

void FixedToDoubleByAddress(double* result, const Fixed16* value) {
  *result = static_cast<double>(*value) / kFixedOne;
}

void DoubleToFixedByAddress(Fixed16* result, const double* value) {
  *result = RoundToInt32(*value * kFixedOne);
}

void AddWideInPlace(const Wide64* addend, Wide64* value) {
  const auto before = LoadNative<Wide64>(value);
  Wide64 sum = 0;
  if (__builtin_add_overflow(before, LoadNative<Wide64>(addend), &sum)) sum = WideLimit(before < 0);
  StoreNative(value, sum);
}

void SubtractWideInPlace(const Wide64* subtrahend, Wide64* value) {
  const auto before = LoadNative<Wide64>(value);
  Wide64 rest = 0;
  if (__builtin_sub_overflow(before, LoadNative<Wide64>(subtrahend), &rest)) rest = WideLimit(before < 0);
  StoreNative(value, rest);
}

void ScaleWide(Wide64* value, int32_t multiplier, int32_t divisor) {
  StoreNative(value, MultiplyAndDivide(LoadNative<Wide64>(value), multiplier, divisor));
}

uint32_t SquareRootOfWide(const Wide64* value) { return NearestRoot(LoadNative<uint64_t>(value)); }

}  // namespace ferrolink::host
