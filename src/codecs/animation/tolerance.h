// How close two colours must be for the compressor to take them as one.
#pragma once

#include <algorithm>
#include <array>

#include "frame/records/numbers.h"

namespace ferrolink::animation {

// Entry (a - b) mod 512 is the square of the difference of two channel values.
using RLESquaresTable = std::array<uint16_t, 512>;

constexpr void RLEBuildSquaresTable(RLESquaresTable& squares) {
  for (size_t i = 0; i < squares.size(); ++i) {
    const size_t difference = std::min<size_t>({i, squares.size() - i, UINT8_MAX});
    squares[i] = static_cast<uint16_t>(difference * difference);
  }
}

constexpr uint32_t SquareOf(int difference, const RLESquaresTable& squares) {
  return squares[static_cast<size_t>(difference) % squares.size()];
}

// The greatest distance, in steps of one channel, that the quality lets pass.
constexpr int RLEQualityToTolerance(CodecQuality quality, int depth) {
  constexpr int kLossless = kQualityLossless, kHigh = 0x300, kLow = 0x100;
  int q = static_cast<int16_t>(quality);
  if (q > kLossless) q = std::min(q - kLossless, kLossless);
  if (depth <= 16) return (kLossless - q) / 256;
  if (q > kHigh) return (kLossless - q) / 128;
  if (q > kLow) return (kHigh - q) / 64 + 2;
  return q == 0 ? 0 : (kLow - q) / 32 + 10;
}

}  // namespace ferrolink::animation
