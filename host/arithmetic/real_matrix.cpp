#include "host/arithmetic/real_matrix.h"

#include <array>
#include <bit>

#include "host/arithmetic/rounding.h"

namespace ferrolink::host {
namespace {

using Words = std::array<std::array<int32_t, 3>, 3>;

constexpr double kOneInColumn[3] = {kFixedOne, kFixedOne, kFractOne};

// Stands in for a weight of 0, sending the point beyond every coordinate.
constexpr double kLeastWeight = 0x1p-64;

template <class Element>
RealMatrix MakeMatrix(Element element) {
  RealMatrix matrix;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) matrix.at[i][j] = element(i, j);
  }
  return matrix;
}

// The largest element as a multiple of what its word can hold.
double Excess(const RealMatrix& matrix) {
  double largest = 0;
  for (const auto& row : matrix.at) {
    for (int j = 0; j < 3; ++j) largest = std::max(largest, std::abs(row[j]) * kOneInColumn[j]);
  }
  return largest / INT32_MAX;
}

double Cofactor(const RealMatrix& m, int i, int j) {
  const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
  return m.at[i1][j1] * m.at[i2][j2] - m.at[i1][j2] * m.at[i2][j1];
}

}  // namespace

RealPoint RealPoint::Of(FixedXY point) {
  return {static_cast<double>(point.x) / kFixedOne, static_cast<double>(point.y) / kFixedOne};
}

FixedXY RealPoint::Rounded() const { return {RoundToInt32(x * kFixedOne), RoundToInt32(y * kFixedOne)}; }

RealMatrix RealMatrix::Of(const Matrix3x3& matrix) {
  const auto words = std::bit_cast<Words>(matrix);
  return MakeMatrix([&](int i, int j) { return words[i][j] / kOneInColumn[j]; });
}

bool RealMatrix::FitsFixedPoint() const { return Excess(*this) <= 1; }

Matrix3x3 RealMatrix::Rounded() const {
  const RealMatrix fitted = HasPerspective() && !FitsFixedPoint() ? *this / Excess(*this) : *this;
  Words words;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) words[i][j] = RoundToInt32(fitted.at[i][j] * kOneInColumn[j]);
  }
  return std::bit_cast<Matrix3x3>(words);
}

RealMatrix RealMatrix::operator*(const RealMatrix& next) const {
  return MakeMatrix([&](int i, int j) {
    return at[i][0] * next.at[0][j] + at[i][1] * next.at[1][j] + at[i][2] * next.at[2][j];
  });
}

RealMatrix RealMatrix::operator/(double divisor) const {
  return MakeMatrix([&](int i, int j) { return at[i][j] / divisor; });
}

double RealMatrix::Determinant() const {
  // Down the last column, so that without perspective it is the adjugate's last element to the bit.
  return at[0][2] * Cofactor(*this, 0, 2) + at[1][2] * Cofactor(*this, 1, 2) +
         at[2][2] * Cofactor(*this, 2, 2);
}

RealMatrix RealMatrix::Adjugate() const {
  return MakeMatrix([&](int i, int j) { return Cofactor(*this, j, i); });
}

RealPoint RealMatrix::Map(RealPoint point) const {
  const double weight = Weight(point);
  const double divisor = weight != 0 ? weight : kLeastWeight;
  return {Column(0, point) / divisor, Column(1, point) / divisor};
}

}  // namespace ferrolink::host
