/*
 * Works out at compile time the scaled values of each quantiser and level and the place of each
 * zigzag position. A place's scale picks one of a level's two values.
 */
#include "codecs/video/h261/coefficients.h"

#include <numbers>

namespace ferrolink::h261 {

constexpr H261DequantTables kDequantTables = [] {
  H261DequantTables tables = {};
  for (int quantiser = 0; quantiser < kQuantisers; ++quantiser) {
    for (int byte = 0; byte < kLevels; ++byte) {
      const int value = ReconstructionLevel(quantiser, static_cast<int8_t>(byte));
      // The half makes the cast round to nearest. Quantiser 4 and level -2 give -19, stored as
      // -4864 and -3439.
      const double rounded = value * (256 / std::numbers::sqrt2) + (value < 0 ? -0.5 : 0.5);
      tables[quantiser][byte] = {value * 256, static_cast<int32_t>(rounded)};
    }
  }
  return tables;
}();

constexpr H261GeometryContext kGeometry = [] {
  H261GeometryContext places = {};
  for (int position = 0; position < kBlockSamples; ++position) {
    const auto [row, column] = kZigzag[position];
    places[position] = {.index = static_cast<uint8_t>(column * kBlockSize + row),
                        .scale = (row == 0) != (column == 0) ? kScale181 : kScale256,
                        .lines = FirstLines(row + 1, column + 1)};
  }
  return places;
}();

}  // namespace ferrolink::h261
