// The inverse DCT and its input. It is fixed to the bit, because its results feed the prediction of later
// pictures.
#pragma once

#include "codecs/video/h261/sample_rows.h"
#include "codecs/video/h261/shared_tables.h"

namespace ferrolink::h261 {

// Puts the level of a zigzag position in its place, scaled for the transform. The lines that it marks choose
// the transform's reduced form, which reads only the places that this has filled.
inline void H261Dezigzag(CoefficientBlock& block, int position, int8_t level, const DequantTable& table) {
  const CoefficientPlace place = kSharedTables.geometry[position];
  block.scaled[place.index] = table[static_cast<uint8_t>(level)][place.scale] >> (position == 0);
  block.lines |= place.lines;
}

// Samples or differences.
struct Block {
  SampleRow rows[kBlockSize];
};

// For coefficients that are zero outside the first `kRows` rows and `kColumns` columns; every form gives
// what the full one does. Values beyond 16 bits saturate, which clipping hides.
template <int kRows, int kColumns>
void InverseTransform(const CoefficientBlock& in, Block& out);

inline constexpr auto H261IdctDcOnly = InverseTransform<1, 1>;
inline constexpr auto H261IdctRow0Cols3 = InverseTransform<1, 3>;
inline constexpr auto H261Idct4x4 = InverseTransform<4, 4>;
inline constexpr auto H261IdctRows4Cols8 = InverseTransform<4, 8>;
inline constexpr auto H261IdctFull = InverseTransform<8, 8>;

// Takes the cheapest form that serves.
inline void TransformBlock(const CoefficientBlock& in, Block& out) {
  const auto within = [&](int rows, int columns) { return (in.lines & ~FirstLines(rows, columns)) == 0; };
  if (within(1, 1)) return H261IdctDcOnly(in, out);
  if (within(1, 3)) return H261IdctRow0Cols3(in, out);
  if (within(4, 4)) return H261Idct4x4(in, out);
  if (within(4, 8)) return H261IdctRows4Cols8(in, out);
  H261IdctFull(in, out);
}

}  // namespace ferrolink::h261
