// Making and combining matrices.
#include <optional>

#include "host/arithmetic/angles.h"
#include "host/arithmetic/real_matrix.h"
#include "host/services.h"

namespace ferrolink::host {
namespace {

void Append(Matrix3x3* matrix, const RealMatrix& next) {
  *matrix = (RealMatrix::Of(*matrix) * next).Rounded();
}

// Takes (0, 0), (1, 0), (1, 1) and (0, 1) to the four corners.
std::optional<RealMatrix> FromUnitSquare(const FixedXY* corners) {
  const auto [x0, y0] = RealPoint::Of(corners[0]);
  const auto [x1, y1] = RealPoint::Of(corners[1]);
  const auto [x2, y2] = RealPoint::Of(corners[2]);
  const auto [x3, y3] = RealPoint::Of(corners[3]);
  const double skew_x = x0 - x1 + x2 - x3, skew_y = y0 - y1 + y2 - y3;  // None in a parallelogram.
  double u = 0, v = 0;
  if (skew_x != 0 || skew_y != 0) {
    const double area = (x1 - x2) * (y3 - y2) - (x3 - x2) * (y1 - y2);
    if (area == 0) return std::nullopt;
    u = (skew_x * (y3 - y2) - (x3 - x2) * skew_y) / area;
    v = ((x1 - x2) * skew_y - skew_x * (y1 - y2)) / area;
  }
  return RealMatrix{
      {{x1 - x0 + u * x1, y1 - y0 + u * y1, u}, {x3 - x0 + v * x3, y3 - y0 + v * y3, v}, {x0, y0, 1}}};
}

}  // namespace

MatrixClass ClassifyMatrix(const Matrix3x3* matrix) {
  if (!matrix) return kMatrixIdentity;
  const Matrix3x3& m = *matrix;
  if (m.u != 0 || m.v != 0 || m.w != kFractOne) return kMatrixPerspective;
  const bool translates = m.tx != 0 || m.ty != 0;
  if (m.b != 0 || m.c != 0) return translates ? kMatrixLinearTranslate : kMatrixLinear;
  if (m.a != kFixedOne || m.d != kFixedOne) return translates ? kMatrixScaleTranslate : kMatrixScale;
  return translates ? kMatrixTranslate : kMatrixIdentity;
}

void MakeIdentityMatrix(Matrix3x3* matrix) { *matrix = kIdentityMatrix; }

bool MatricesEqual(const Matrix3x3* a, const Matrix3x3* b) {
  return (a ? *a : kIdentityMatrix) == (b ? *b : kIdentityMatrix);
}

void TranslateMatrixBy(Matrix3x3* matrix, Fixed16 dx, Fixed16 dy) {
  const auto [x, y] = RealPoint::Of({dx, dy});
  Append(matrix, RealMatrix::Translation(x, y));
}

void RotateMatrixBy(Matrix3x3* matrix, Fixed16 degrees, Fixed16 centre_x, Fixed16 centre_y) {
  const auto [cosine, sine] = DirectionOf(degrees);
  const auto [x, y] = RealPoint::Of({centre_x, centre_y});
  const RealMatrix turn = {{{cosine, sine, 0}, {-sine, cosine, 0}, {0, 0, 1}}};
  Append(matrix, RealMatrix::Translation(-x, -y) * turn * RealMatrix::Translation(x, y));
}

void ConcatenateMatrix(const Matrix3x3* a, Matrix3x3* b) {
  if (a) Append(b, RealMatrix::Of(*a));
}

bool InvertMatrix(const Matrix3x3* matrix, Matrix3x3* inverse) {
  const RealMatrix forward = RealMatrix::Of(matrix ? *matrix : kIdentityMatrix);
  const double determinant = forward.Determinant();
  if (determinant == 0) return false;
  const RealMatrix backward = forward.Adjugate() / determinant;
  if (!backward.HasPerspective() && !backward.FitsFixedPoint()) return false;
  *inverse = backward.Rounded();
  return true;
}

ResultCode SolveQuadMappingMatrix(const FixedXY* from, const FixedXY* to, Matrix3x3* matrix) {
  const std::optional<RealMatrix> source = FromUnitSquare(from), target = FromUnitSquare(to);
  if (!source || !target || source->Determinant() == 0) return ErrBadParameter;
  // Every multiple maps alike. This one gives the first corner a weight of 1, and with it a mapping without
  // perspective its usual form.
  const RealMatrix mapping = source->Adjugate() * *target;
  *matrix = (mapping / source->Determinant()).Rounded();
  return ResultOK;
}

}  // namespace ferrolink::host
