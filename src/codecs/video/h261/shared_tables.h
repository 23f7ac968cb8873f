// The tables that every H.261 decoder reads. The compiler builds them once for the library, so an instance
// neither builds nor frees them, and the host cannot purge them.
#pragma once

#include "codecs/video/h261/code_lookup.h"
#include "codecs/video/h261/coefficients.h"

namespace ferrolink::h261 {

// What a chrominance sample adds to red, green or blue: its difference from the middle times so many
// thousandths, rounded half away from zero. A sample serves two pixels side by side, so each entry holds the
// 16-bit amount twice, ready for both.
struct H261ColorTables {
  static constexpr int kSamples = 256;

  uint32_t cr_to_red[kSamples];
  uint32_t cb_to_green[kSamples];
  uint32_t cr_to_green[kSamples];
  uint32_t cb_to_blue[kSamples];
};

struct H261SharedTables {
  H261GobOffsetTable qcif_offsets;
  H261GobOffsetTable cif_offsets;
  H261ColorTables colors;
  H261DequantTables dequant;  // By the quantiser.
  H261VlcTables vlc;
  H261GeometryContext geometry;  // By the zigzag position.
};

extern const H261SharedTables kSharedTables;

// Where the top left luminance sample of a macroblock lies in the picture.
inline Position MacroblockOrigin(const H261PictureFormat& format, int gob, int macroblock) {
  const H261GobOffsetTable& offsets = format.cif ? kSharedTables.cif_offsets : kSharedTables.qcif_offsets;
  const Position at = offsets.gobs[gob], within = offsets.macroblocks[macroblock];
  return {at.x + within.x, at.y + within.y};
}

}  // namespace ferrolink::h261
