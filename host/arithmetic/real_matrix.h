// Matrices as real numbers, so that a service rounds only once. They use nothing but the four basic
// operations, whose results are the same on every build.
#pragma once

#include "frame/records/graphics.h"

namespace ferrolink::host {

struct RealPoint {
  double x, y;

  static RealPoint Of(FixedXY point);
  FixedXY Rounded() const;
};

// Laid out as a `Matrix3x3`, in pixels.
struct RealMatrix {
  double at[3][3];

  static RealMatrix Of(const Matrix3x3& matrix);
  static RealMatrix Translation(double dx, double dy) { return {{{1, 0, 0}, {0, 1, 0}, {dx, dy, 1}}}; }

  // A perspective matrix that is too large is scaled down as a whole, which keeps its meaning. Any other
  // saturates.
  Matrix3x3 Rounded() const;
  bool FitsFixedPoint() const;
  bool HasPerspective() const { return at[0][2] != 0 || at[1][2] != 0 || at[2][2] != 1; }

  // `next` applies after this one.
  RealMatrix operator*(const RealMatrix& next) const;
  RealMatrix operator/(double divisor) const;
  double Determinant() const;
  // The inverse times the determinant.
  RealMatrix Adjugate() const;

  // The divisor of a mapped point. It is 0 on the horizon, where a point has no finite image.
  double Weight(RealPoint point) const { return Column(2, point); }
  RealPoint Map(RealPoint point) const;

 private:
  double Column(int j, RealPoint point) const { return point.x * at[0][j] + point.y * at[1][j] + at[2][j]; }
};

}  // namespace ferrolink::host
