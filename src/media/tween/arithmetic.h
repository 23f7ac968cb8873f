// Sums that the tweens make of stored numbers, which may be anything.
#pragma once

#include "frame/host_services.h"

namespace ferrolink::tween {

// The distance between the two may be more than a `Fixed16` holds.
inline Fixed16 Between(Fixed16 start, Fixed16 end, Fixed16 position) {
  Wide64 distance = Wide64{end} - start;
  ScaleWide(&distance, position, kFixedOne);
  return static_cast<Fixed16>(start + distance);
}

// About the origin. Whole turns are dropped first, since their degrees may not fit.
inline Matrix3x3 RotationByTurns(Wide64 turns) {
  constexpr int kDegreesInTurn = 360;
  Matrix3x3 matrix = kIdentityMatrix;
  RotateMatrixBy(&matrix, static_cast<Fixed16>(turns & (kFixedOne - 1)) * kDegreesInTurn, 0, 0);
  return matrix;
}

}  // namespace ferrolink::tween
