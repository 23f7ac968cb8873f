// Colour tables: the standard ones, and the way between a table and a plain list of colours.
#pragma once

#include <vector>

#include "host/owners.h"

namespace ferrolink::host {

using Colors = std::vector<ColorRGB16>;

inline constexpr size_t kMaxColors = 256;

// The depths 1, 2, 4 and 8 and their grey forms. As a pixel format each is its own code.
constexpr bool IsIndexed(PixelFormat depth) {
  const PixelFormat bits = depth > kGreyDepthOffset ? depth - kGreyDepthOffset : depth;
  return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

// What an indexed depth shows without a table of its own; nothing for any other depth. A grey depth is an
// even ramp. Index 0 is black in all.
Colors StandardColors(PixelFormat depth);

// At most `kMaxColors`, and no more than the table's block holds. Nothing for no table.
Colors ColorsOf(PaletteHandle table);

// Null when memory is short.
UniqueBlock<PaletteRecord> NewColorTable(const Colors& colors, int32_t seed = NewColorTableSeed());

// The bytes of a `PaletteRecord` and its entries, for a table that must not move.
std::vector<uint8_t> ColorTableBytes(const Colors& colors, int32_t seed);

}  // namespace ferrolink::host
