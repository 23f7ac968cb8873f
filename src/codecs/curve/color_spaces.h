// Converts colours between the spaces of transfer records.
#pragma once

#include <array>

#include "frame/records/curves.h"

namespace ferrolink::curve {

inline constexpr int kFullComponent = UINT16_MAX;

constexpr uint32_t PackedWith(int bits) { return bits << 8; }
constexpr int PackedBits(uint32_t space) { return (space & kSpacePackedBitsMask) >> 8; }

inline constexpr uint32_t kSpaceOf16BitPixels = kSpaceRGB | PackedWith(5);
inline constexpr uint32_t kSpaceOf32BitPixels = kSpaceRGB | kSpaceHasAlpha | kSpaceAlphaFirst | PackedWith(8);

using Components = std::array<uint16_t, 4>;

// A packed value lies in the components as one native 64-bit number. Otherwise a space of fewer than four
// components has its alpha, or a full one, in the fourth as well.
struct ColorRecord {
  uint32_t space;
  const ColorSet* set;
  Components components;
};

// With alpha, and at most four.
int ComponentCount(uint32_t space);

// False, with the colour unchanged, for an index that its set does not hold. Red, green and blue pass for
// X, Y and Z as they are, and so do all components to and from a space that is not known.
bool ConvertColorSpace(ColorRecord& color, uint32_t space, const ColorSet* set);

}  // namespace ferrolink::curve
