#include "host/arithmetic/angles.h"

#include <numbers>

#include "host/arithmetic/rounding.h"
#include "host/services.h"

namespace ferrolink::host {
namespace {

constexpr Fixed16 kQuarterTurn = 90 * kFixedOne;
constexpr Fixed16 kFullTurn = 4 * kQuarterTurn;
constexpr double kRadiansPerUnit = std::numbers::pi / (2 * kQuarterTurn);

// Up to a quarter turn, the terms beyond this power are too small for a double.
constexpr int kHighestPower = 22;

Direction ByPowerSeries(double radians) {
  const double square = radians * radians;
  double cosine = 1, sine = 1;
  for (int power = kHighestPower; power > 0; power -= 2) {
    cosine = 1 - cosine * square / (power * (power - 1));
    sine = 1 - sine * square / (power * (power + 1));
  }
  return {cosine, sine * radians};
}

}  // namespace

Direction DirectionOf(Fixed16 degrees) {
  const Fixed16 angle = (degrees % kFullTurn + kFullTurn) % kFullTurn;
  Direction direction = ByPowerSeries(angle % kQuarterTurn * kRadiansPerUnit);
  for (int quarter = 0; quarter < angle / kQuarterTurn; ++quarter) {
    direction = {-direction.sine, direction.cosine};
  }
  return direction;
}

Fract30 SineAndCosineOfDegrees(Fixed16 degrees, Fract30* cosine) {
  const Direction direction = DirectionOf(degrees);
  if (cosine) *cosine = RoundToInt32(direction.cosine * kFractOne);
  return RoundToInt32(direction.sine * kFractOne);
}

}  // namespace ferrolink::host
