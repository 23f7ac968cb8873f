// Turns the levels of a block into the input of the inverse transform.
#pragma once

#include <algorithm>

#include "codecs/video/h261/format.h"

namespace ferrolink::h261 {

// The transform works in units of 1/1024. Its input carries the DCT's factors: 1/4 in general, over the
// square root of 2 in the first row or column, and 1/8 for the DC.
inline constexpr int kFractionBits = 10;
enum CoefficientScale : uint8_t { kScale256, kScale181, kScaleCount };

inline constexpr int kQuantisers = 1 << kQuantiserBits;
inline constexpr int kLevels = 1 << kEscapeLevelBits;

// What a level stands for. Quantiser 0 is not allowed, and gives nothing.
constexpr int ReconstructionLevel(int quantiser, int level) {
  constexpr int kLowest = -2048, kHighest = 2047;
  if (quantiser == 0 || level == 0) return 0;
  const int magnitude = quantiser * (2 * std::max(level, -level) + 1) - (quantiser % 2 == 0);
  return std::clamp(level < 0 ? -magnitude : magnitude, kLowest, kHighest);
}

// For one quantiser, by the level's byte.
using DequantTable = std::array<std::array<int32_t, kScaleCount>, kLevels>;
using H261DequantTables = std::array<DequantTable, kQuantisers>;

// Where the coefficient of a zigzag position goes.
struct CoefficientPlace {
  uint8_t index;
  CoefficientScale scale;
  uint16_t lines;  // Its row and column, as in `CoefficientBlock`.
};

// A bit for each of the first so many rows and columns.
constexpr uint16_t FirstLines(int rows, int columns) {
  return static_cast<uint16_t>(((1 << rows) - 1) << kBlockSize | ((1 << columns) - 1));
}

using H261GeometryContext = std::array<CoefficientPlace, kBlockSamples>;

struct CoefficientBlock {
  std::array<int32_t, kBlockSamples> scaled;  // Column after column, as the transform's first pass reads.
  uint16_t lines;                             // The rows and columns in use; see `FirstLines`.

  // This level is the block's mean, whatever the quantiser.
  void StoreIntraDc(int level) {
    scaled[0] = level << kFractionBits;
    lines |= FirstLines(1, 1);
  }
};

}  // namespace ferrolink::h261
