// The colours of linear and circular gradients. A pixel's colour follows from its place alone, not from the
// pixels before it, so it is the same wherever a span starts.
#pragma once

#include "codecs/curve/edges.h"
#include "frame/byte_reader.h"
#include "frame/records/curves.h"

namespace ferrolink::curve {

inline constexpr int kGradientRun = 128;

// Which of four dithers a pixel gets.
constexpr int DitherPhase(int x, int row) { return 2 * (x & 1) + (~row & 1); }

// The parameter t is the location among the stops, in the units of `Fixed16`.
struct Gradient {
  // At the box's left and right side, t is |side + row_weight * row|.
  struct Linear {
    double left_side, right_side, row_weight;
    int left, width;
  };
  struct Circular {
    float x, y, inverse_radius;
  };
  // The stretch between two stops, for low < t <= high. Channels are blue, green, red and alpha, of 255.
  struct Ramp {
    float low, high, location;
    float color[4], slope[4];
  };

  ByteSpan stops;  // At least one.
  int pixel_size;
  bool is_circular;
  Linear linear;
  Circular circular;
  Ramp ramp;  // The one used last.
};

// `bounds` are the path's, in the destination.
Gradient MakeGradient(const CurveRenderRecord& record, ByteSpan stops, const Matrix3x3& matrix,
                      const FixedBox& bounds);

// Gives the dithered A-R-G-B colours of at most `kGradientRun` pixels from `x` on.
void CurveGradientSpan(Gradient& gradient, int row, int x, int count, uint32_t* colors);

// For a caller that gives no count: the stops up to the first at 1.0 or beyond.
ByteSpan StopsUpToEnd(const uint8_t* stops);

}  // namespace ferrolink::curve
