// Transforms four rows or columns at a time. A reduced form is the same code, less what the compiler can
// drop once it knows which inputs are zero.
#include "codecs/video/h261/transform.h"

namespace ferrolink::h261 {
namespace {

// Unsigned, so that the sums and products of absurd coefficients wrap.
using Lanes [[gnu::vector_size(16)]] = uint32_t;
using SignedLanes [[gnu::vector_size(16)]] = int32_t;
constexpr int kLanes = 4;

// In units of 1/1024; kCosN is cos(N pi / 16).
constexpr int kCos1 = 1004, kCos2 = 946, kCos3 = 851, kCos4 = 724, kCos5 = 569, kCos6 = 392, kCos7 = 200;
constexpr int kRoot2 = 1448, kTwoRoot2 = 2896;
constexpr uint32_t kOneHalf = 1 << (kFractionBits - 1);

Lanes DropFraction(Lanes value) { return Lanes(SignedLanes(value) >> kFractionBits); }
Lanes Times(Lanes value, int factor) { return DropFraction(value * static_cast<uint32_t>(factor)); }

// y[k] is the sum of x[j] cos((2k + 1) j pi / 16).
[[gnu::always_inline]] inline void Transform(const Lanes (&x)[kBlockSize], Lanes (&y)[kBlockSize]) {
  const Lanes a = x[1] + x[5] - x[3] - x[7];
  const Lanes b = 2 * (x[3] - x[5]);
  const Lanes c = Times(x[7], kTwoRoot2);
  const Lanes d = Times(c + b, kCos2);
  const Lanes e = Times(b - c, -kCos6);
  const Lanes f = Times(x[5] - x[7], kRoot2);
  const Lanes g = a - f;
  const Lanes h = a + f;
  const Lanes odd[] = {Times(d + h, kCos1), -Times(e - g, kCos3), Times(g + e, kCos5), -Times(d - h, kCos7)};

  const Lanes p = Times(x[6], kRoot2);
  const Lanes q = Times(x[2] - x[6] - p, -kCos6);
  const Lanes r = Times(x[2] - x[6] + p, kCos2);
  const Lanes s = Times(x[4], kCos4);
  const Lanes even[] = {x[0] + s + r, x[0] - s - q, x[0] - s + q, x[0] + s - r};

  for (int k = 0; k < kBlockSize / 2; ++k) {
    y[k] = even[k] + odd[k];
    y[kBlockSize - 1 - k] = even[k] - odd[k];
  }
}

// Of four vectors.
[[gnu::always_inline]] inline void Transpose(const Lanes* from, Lanes* to) {
  const Lanes upper_left = __builtin_shufflevector(from[0], from[1], 0, 4, 1, 5);
  const Lanes lower_left = __builtin_shufflevector(from[0], from[1], 2, 6, 3, 7);
  const Lanes upper_right = __builtin_shufflevector(from[2], from[3], 0, 4, 1, 5);
  const Lanes lower_right = __builtin_shufflevector(from[2], from[3], 2, 6, 3, 7);
  to[0] = __builtin_shufflevector(upper_left, upper_right, 0, 1, 4, 5);
  to[1] = __builtin_shufflevector(upper_left, upper_right, 2, 3, 6, 7);
  to[2] = __builtin_shufflevector(lower_left, lower_right, 0, 1, 4, 5);
  to[3] = __builtin_shufflevector(lower_left, lower_right, 2, 3, 6, 7);
}

// Transforms the four rows from `top` on, into the left and the right halves of the block's rows.
template <int kColumns>
[[gnu::always_inline]] inline void TransformRows(const CoefficientBlock& in, int top, Lanes* left,
                                                 Lanes* right) {
  Lanes x[kBlockSize] = {}, y[kBlockSize];
  for (int column = 0; column < kColumns; ++column)
    x[column] = LoadNative<Lanes>(&in.scaled[column * kBlockSize + top]);
  Transform(x, y);
  Transpose(y, left + top);
  Transpose(y + kLanes, right + top);
}

// Transforms four columns in place. Every result holds the first row once, so that row takes the rounding.
template <int kRows>
[[gnu::always_inline]] inline void TransformColumns(Lanes (&half)[kBlockSize]) {
  Lanes x[kBlockSize] = {half[0] + kOneHalf};
  for (int row = 1; row < kRows; ++row) x[row] = half[row];
  Transform(x, half);
}

}  // namespace

template <int kRows, int kColumns>
void InverseTransform(const CoefficientBlock& in, Block& out) {
  Lanes left[kBlockSize], right[kBlockSize];
  TransformRows<kColumns>(in, 0, left, right);
  if constexpr (kRows > kLanes) TransformRows<kColumns>(in, kLanes, left, right);
  TransformColumns<kRows>(left);
  TransformColumns<kRows>(right);
  for (int row = 0; row < kBlockSize; ++row)
    out.rows[row] =
        SampleRow(_mm_packs_epi32(__m128i(DropFraction(left[row])), __m128i(DropFraction(right[row]))));
}

template void InverseTransform<1, 1>(const CoefficientBlock&, Block&);
template void InverseTransform<1, 3>(const CoefficientBlock&, Block&);
template void InverseTransform<4, 4>(const CoefficientBlock&, Block&);
template void InverseTransform<4, 8>(const CoefficientBlock&, Block&);
template void InverseTransform<8, 8>(const CoefficientBlock&, Block&);

}  // namespace ferrolink::h261
