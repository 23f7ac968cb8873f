#include "codecs/curve/quadratics.h"

#include <cstdlib>

#include "frame/host_services.h"

namespace ferrolink::curve {
namespace {

constexpr Wide64 SecondDifference(Wide64 a, Wide64 b, Wide64 c) { return a - 2 * b + c; }

std::pair<Fixed16, Fixed16> Range(Fixed16 a, Fixed16 b, Fixed16 c) {
  const Fixed16 inner = QuadTurns(a, b, c) ? QuadExtremum(a, b, c) : a;
  return std::minmax({a, inner, c});
}

}  // namespace

Fixed16 QuadPointAt(Fixed16 a, Fixed16 b, Fixed16 c, Fract30 t) {
  return Saturate(a + MultiplyFract(2 * (Wide64{b} - a) + MultiplyFract(SecondDifference(a, b, c), t), t));
}

Fract30 QuadTurningPoint(Fixed16 a, Fixed16 b, Fixed16 c) {
  return DivideToFract(Wide64{a} - b, SecondDifference(a, b, c));
}

// Both ends lie on one side of the control point, so magnitudes serve, and their product fits unsigned.
Fixed16 QuadExtremum(Fixed16 a, Fixed16 b, Fixed16 c) {
  const uint64_t to_start = std::abs(Wide64{a} - b), to_end = std::abs(Wide64{c} - b);
  const auto distance = static_cast<Wide64>(to_start * to_end / (to_start + to_end));
  return static_cast<Fixed16>(a > b ? b + distance : b - distance);
}

FixedBox QuadBounds(const Quadratic& curve) {
  const auto [left, right] = Range(curve.start.x, curve.control.x, curve.end.x);
  const auto [top, bottom] = Range(curve.start.y, curve.control.y, curve.end.y);
  return {left, top, right, bottom};
}

Wide64 QuadRootTerm(Fixed16 a, Fixed16 b, Fixed16 c) {
  const Wide64 discriminant = MulFixedToWide(b, b) - MulFixedToWide(a, c);
  return discriminant < 0 ? -1 : Wide64{SquareRootOfWide(&discriminant)};
}

// The roots are q / (a - 2b + c) and a / q, with the sign in q chosen so that nothing cancels. A straight
// coordinate then needs no case of its own.
int QuadCrossings(Fixed16 a, Fixed16 b, Fixed16 c, std::array<Fract30, 2>& t) {
  if (a == 0 && b == 0 && c == 0) return -1;
  const Wide64 root = QuadRootTerm(a, b, c);
  if (root < 0) return 0;
  const Wide64 q = Wide64{a} - b + (a < b ? -root : root);

  int count = 0;
  const auto keep = [&](Wide64 numerator, Wide64 denominator) {
    const bool negative = numerator != 0 && (numerator < 0) != (denominator < 0);
    if (denominator == 0 || negative || std::abs(numerator) > std::abs(denominator)) return;
    t[count++] = DivideToFract(numerator, denominator);
  };
  keep(q, SecondDifference(a, b, c));
  if (root != 0) keep(a, q);
  if (count == 2 && t[0] > t[1]) std::swap(t[0], t[1]);
  return count;
}

}  // namespace ferrolink::curve
