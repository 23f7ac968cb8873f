// The routines that move a frame's pixels, and the walk over the cells of a change mask.
#pragma once

#include "frame/whole_frames.h"

namespace ferrolink::blit {

constexpr bool IsIndexed8(PixelFormat format) {
  return format == kFormatIndexed8 || format == kGreyDepthOffset + kFormatIndexed8;
}

struct SourceRows {
  const uint8_t* top = nullptr;
  size_t row_bytes = 0;

  const uint8_t* Row(int y) const { return top + y * row_bytes; }
};

// All that a mover may need; each reads only what it is about.
struct Blit {
  PictureRows destination;
  int pixel_size;  // The destination's.
  SourceRows frame;
  SourceRows back;
  const uint8_t* lookup;  // The entries of a `ColorLookupRecord`.
  uint32_t fill_pixel;    // The destination's bytes, from the lowest up.
};

// Draws an area that lies inside the picture and starts on a whole byte.
using Mover = void (*)(const Blit& blit, Rect16 area);

// Null where there is no way from the one format to the other.
Mover PickMover(PixelFormat source, PixelFormat destination);
Mover PickFillMover(int pixel_size);

// For 8-bit pixels: `back`, and the frame where that is 0.
void BlitBackOverFrame(const Blit& blit, Rect16 area);

// One native 32-bit word for each band of `cell_size` rows. Bit 31 is the leftmost cell.
struct ChangeMask {
  static constexpr int kCellUnit = 16;

  int cell_size;
  ByteSpan words;
};

// Draws each run of marked cells, cut to the picture.
void MoveMarkedCells(const Blit& blit, Mover mover, const ChangeMask& mask);

}  // namespace ferrolink::blit
