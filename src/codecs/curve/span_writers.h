// Puts spans into the destination. Colours are as in `CurveRenderRecord`: an index, x-5-5-5 or A-R-G-B.
#pragma once

#include "codecs/curve/gradients.h"
#include "codecs/curve/transfer.h"

namespace ferrolink::curve {

// With anti-aliasing, coverage rises over `left_ramp` pixels before `left` and reaches `left_coverage` in
// that pixel. It falls from `right_coverage` over `right_ramp` pixels from `right` on. Where `left` and
// `right` are one pixel, that pixel has what the two ends leave of it.
struct Span {
  static constexpr int kNoLeftRamp = -1;

  int row, left, right;
  int left_ramp = kNoLeftRamp, right_ramp = 0;
  Fixed16 left_coverage = kFixedOne, right_coverage = 0;
};

struct CurveSpanState;
using SpanWriter = void (*)(CurveSpanState& state, const Span& span);

struct CurveSpanState {
  SpanWriter write;
  bool blends;  // Whether the writer can take ramps.

  uint8_t* base;
  ptrdiff_t row_bytes;
  uint32_t color;
  const ColorLookupRecord* inverse_table;
  const PaletteRecord* color_table;
  Gradient gradient;
  TransferCache transfer;
};

// Sets up all of the state but the gradient. False for a destination that no writer serves. Transfer records
// have no effect on indexed pixels.
bool CurveChooseSpanWriter(CurveSpanState& state, const CurveRenderRecord& record, bool has_gradient);

// Repeats a pixel to fill 32 bits, with as much of the 16-bit alpha as it has room for.
uint32_t ReplicatePixel(uint32_t value, int depth, uint16_t alpha);

}  // namespace ferrolink::curve
