// Fixed-point arithmetic that never traps: a quotient that does not fit saturates by its sign.
#pragma once

#include "frame/records/graphics.h"

namespace ferrolink::curve {

inline constexpr int kFixedBits = 16;
inline constexpr int kFractBits = 30;
inline constexpr Fixed16 kFixedHalf = kFixedOne / 2;

constexpr Wide64 MulFixedToWide(int32_t a, int32_t b) { return Wide64{a} * b; }

// To the right, a half rounding up. `shift` is at least 1.
constexpr Wide64 ShiftWideRounded(Wide64 value, int shift) {
  return (value >> shift) + (value >> (shift - 1) & 1);
}

// Truncates toward zero. `value` is not the lowest of its type.
constexpr int32_t DivideWide(Wide64 value, Wide64 divisor) {
  if (divisor == 0) return value < 0 ? INT32_MIN : INT32_MAX;
  return Saturate(value / divisor);
}

constexpr Fixed16 DivideFixed(int32_t a, Wide64 b) { return DivideWide(MulFixedToWide(a, kFixedOne), b); }
constexpr int32_t MultiplyDivide(int32_t a, int32_t b, Wide64 c) {
  return DivideWide(MulFixedToWide(a, b), c);
}

// `a` may be the difference of two coordinates, so it has up to 33 bits.
constexpr Fract30 DivideToFract(Wide64 a, Wide64 b) { return DivideWide(a * kFractOne, b); }

// Products keep all their bits, so that the caller decides what an overflow means.
constexpr Wide64 MultiplyFixed(int32_t a, Fixed16 b) {
  return ShiftWideRounded(MulFixedToWide(a, b), kFixedBits);
}
constexpr Wide64 MultiplyFract(Wide64 a, Fract30 b) { return ShiftWideRounded(a * b, kFractBits); }

// The caller keeps the terms small enough for the sum to fit.
constexpr Wide64 SumProducts(int count, const int32_t* x, int x_stride, const int32_t* y, int y_stride) {
  Wide64 sum = 0;
  for (int i = 0; i < count; ++i) sum += MulFixedToWide(x[i * x_stride], y[i * y_stride]);
  return sum;
}

template <class Integer>
constexpr Integer Midpoint(Integer a, Integer b) {
  return (a >> 1) + (b >> 1) + (a & b & 1);
}

template <class Point>
constexpr Point MidpointOf(Point a, Point b) {
  return {Midpoint(a.x, b.x), Midpoint(a.y, b.y)};
}

// The pixel boundary nearest to a coordinate.
constexpr int RoundToPixel(Wide64 value) { return static_cast<int>((value + kFixedHalf) >> kFixedBits); }

// Bit k of an array is in byte k / 8, the most significant first.
constexpr bool BitAt(const uint8_t* bits, size_t bit) { return bits[bit / 8] & 0x80 >> bit % 8; }

constexpr void SetBitAt(uint8_t* bits, size_t bit, bool value) {
  const unsigned mask = 0x80 >> bit % 8;
  bits[bit / 8] = static_cast<uint8_t>(value ? bits[bit / 8] | mask : bits[bit / 8] & ~mask);
}

// Within one array; the two runs may overlap.
constexpr void CopyBitRun(uint8_t* bits, size_t from, size_t to, size_t count) {
  for (size_t done = 0; done < count; ++done) {
    const size_t i = to > from ? count - 1 - done : done;
    SetBitAt(bits, to + i, BitAt(bits, from + i));
  }
}

}  // namespace ferrolink::curve
