// Quadratic Bezier segments. Where a routine takes `a`, `b` and `c`, they are one coordinate of the start,
// the control point and the end, and may have any value.
#pragma once

#include <array>

#include "codecs/curve/arithmetic.h"

namespace ferrolink::curve {

template <class Point>
struct QuadraticOf {
  Point start, control, end;

  constexpr std::array<QuadraticOf, 2> Halves() const {
    const Point first = MidpointOf(start, control), second = MidpointOf(control, end);
    const Point middle = MidpointOf(first, second);
    return {{{start, first, middle}, {middle, second, end}}};
  }
};

using Quadratic = QuadraticOf<FixedXY>;

// Whether the coordinate has an extremum between the ends.
template <class Integer>
constexpr bool QuadTurns(Integer a, Integer b, Integer c) {
  return b < std::min(a, c) || b > std::max(a, c);
}

// `t` is from 0 to 1.0.
Fixed16 QuadPointAt(Fixed16 a, Fixed16 b, Fixed16 c, Fract30 t);

// Where a coordinate that turns does so, and its value there.
Fract30 QuadTurningPoint(Fixed16 a, Fixed16 b, Fixed16 c);
Fixed16 QuadExtremum(Fixed16 a, Fixed16 b, Fixed16 c);

FixedBox QuadBounds(const Quadratic& curve);

// The square root of b^2 - a c; -1 when there is none.
Wide64 QuadRootTerm(Fixed16 a, Fixed16 b, Fixed16 c);

// The parameters from 0 to 1.0 at which the coordinate is 0, ascending. Answers how many; -1 when it is 0
// throughout.
int QuadCrossings(Fixed16 a, Fixed16 b, Fixed16 c, std::array<Fract30, 2>& t);

}  // namespace ferrolink::curve
