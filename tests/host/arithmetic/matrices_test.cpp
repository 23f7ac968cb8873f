/*
 * Checks the host's 3 by 3 matrices and the rectangles mapped through them. Points are row
 * vectors, so x becomes a*x + c*y + tx, and the last column divides the result for perspective.
 * Matrices are composed, inverted or solved from two quadrilaterals, then compared word for word
 * or judged by where they send corners. A final run with extreme words checks only that the bounds
 * come out in order.
 */
#include <gtest/gtest.h>

#include <array>

#include "host/services.h"
#include "tests/support/bytes.h"

namespace ferrolink::host {
namespace {

using Quad = std::array<FixedXY, 4>;

constexpr Fixed16 Fixed(double value) { return static_cast<Fixed16>(value * kFixedOne); }
constexpr FixedXY At(double x, double y) { return {Fixed(x), Fixed(y)}; }

// The first two columns are Fixed16, but the last is Fract30, so its 1 is kFractOne. Mixing up the
// two scales would turn an affine matrix into a perspective one.
constexpr Matrix3x3 Affine(double a, double b, double c, double d, double tx = 0, double ty = 0) {
  return {Fixed(a), Fixed(b), 0, Fixed(c), Fixed(d), 0, Fixed(tx), Fixed(ty), kFractOne};
}

// Its horizon is the line x = -64.
constexpr Matrix3x3 kReceding = {kFixedOne, 0, kFractOne / 64, 0, kFixedOne, 0, 0, 0, kFractOne};
constexpr Quad kSquare = {At(10, 20), At(110, 20), At(110, 120), At(10, 120)};

// Under strong perspective, rounding even an exact matrix to its words moves a corner by a tenth of a pixel.
constexpr Fixed16 kTolerance = Fixed(0.125);

// The corners are transformed in place, so they come in as a copy and the caller can use the
// figure again.
void ExpectMaps(const Matrix3x3& matrix, Quad from, const Quad& to) {
  ASSERT_EQ(TransformFixedPointsBy(&matrix, from.data(), 4), ResultOK);
  for (size_t i = 0; i < from.size(); ++i) {
    EXPECT_NEAR(from[i].x, to[i].x, kTolerance) << i;
    EXPECT_NEAR(from[i].y, to[i].y, kTolerance) << i;
  }
}

TEST(Matrices, ClassGrowsWithGenerality) {
  // The index of each matrix is its expected class, so the order matters. A mirroring counts as a
  // scale, and a shear ranks above both.
  const Matrix3x3 in_order[] = {kIdentityMatrix,
                                Affine(1, 0, 0, 1, 0, 5),
                                Affine(1, 0, 0, -1),
                                Affine(2, 0, 0, 1, 5),
                                Affine(1, 0, 1, 1),
                                Affine(1, 1, 0, 1, 5),
                                kReceding};
  for (int i = 0; i <= kMatrixPerspective; ++i) {
    EXPECT_EQ(ClassifyMatrix(&in_order[i]), i);
    // A null matrix stands for the identity.
    EXPECT_EQ(MatricesEqual(&in_order[i], nullptr), i == kMatrixIdentity);
  }
}

TEST(Matrices, EachChangeAppliesAfterTheMatrix) {
  Matrix3x3 matrix = Affine(2, 0, 0, 3);
  TranslateMatrixBy(&matrix, Fixed(1), Fixed(2));
  EXPECT_EQ(matrix, Affine(2, 0, 0, 3, 1, 2));
  RotateMatrixBy(&matrix, Fixed(90), Fixed(10), Fixed(20));
  // The matrix gives (2x + 1, 3y + 2), and a quarter turn about (10, 20) sends (u, v) to (30 - v,
  // u + 10), which makes (28 - 3y, 2x + 11).
  EXPECT_EQ(matrix, Affine(0, 2, -3, 0, 28, 11));
  const Matrix3x3 widen = Affine(2, 0, 0, 1);
  ConcatenateMatrix(&widen, &matrix);
  EXPECT_EQ(matrix, Affine(0, 2, -6, 0, 56, 11));

  matrix = kReceding;
  TranslateMatrixBy(&matrix, Fixed(5), 0);
  FixedXY points[] = {At(64, 10), At(-64, 10)};
  EXPECT_EQ(TransformFixedPointsBy(&matrix, points, 2), ErrDataOutOfRange);
  // At x = 64 the divisor is 64 / 64 + 1 = 2, so (64, 10) becomes (32, 5) and then moves by 5. The
  // second point lies on the horizon, where the divisor is 0: its coordinates saturate by their
  // signs, and the error does not undo the first point.
  EXPECT_EQ(points[0], At(37, 5));
  EXPECT_EQ(points[1], (FixedXY{INT32_MIN, INT32_MAX}));
}

TEST(Matrices, InvertsWhatCanBeInverted) {
  Matrix3x3 matrix = Affine(0, 2, -4, 0, 8, 6);
  // Source and destination are the same matrix, so the source must be read before any word is
  // stored.
  ASSERT_TRUE(InvertMatrix(&matrix, &matrix));
  EXPECT_EQ(matrix, Affine(0, -0.25, 0.5, 0, -3, 2));
  // The first has a determinant of 0. The second can be inverted on paper, but its offset would be
  // about -100000, beyond the range of a Fixed16.
  for (const Matrix3x3& hopeless : {Affine(1, 2, 2, 4), Affine(0.001, 0, 0, 1, 100)}) {
    EXPECT_FALSE(InvertMatrix(&hopeless, &matrix));
  }
}

TEST(Matrices, MapsOneFigureOntoAnotherAndBack) {
  const Quad kite = {At(0, 0), At(200, 30), At(150, 90), At(-20, 160)};
  const Quad wedge = {At(300, 0), At(310, 0), At(400, 50), At(200, 50)};
  Matrix3x3 matrix = {};
  for (const auto& [from, to] : {std::pair(kSquare, kite), {kite, wedge}, {wedge, kSquare}}) {
    ASSERT_EQ(SolveQuadMappingMatrix(from.data(), to.data(), &matrix), ResultOK);
    ExpectMaps(matrix, from, to);
    ASSERT_TRUE(InvertMatrix(&matrix, &matrix));
    ExpectMaps(matrix, to, from);
  }

  const Quad doubled = {At(0, 0), At(200, 0), At(200, 200), At(0, 200)};
  EXPECT_EQ(SolveQuadMappingMatrix(kSquare.data(), doubled.data(), &matrix), ResultOK);
  EXPECT_EQ(matrix, Affine(2, 0, 0, 2, -20, -40));
  // The corners of the speck are 1/65536 apart, so a scale from 100 pixels is far below half a
  // unit and every word rounds to 0. This still counts as success, whereas a source without any
  // extent is an error.
  const Quad speck = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, point = {};
  EXPECT_EQ(SolveQuadMappingMatrix(kSquare.data(), speck.data(), &matrix), ResultOK);
  EXPECT_EQ(matrix, Affine(0, 0, 0, 0));
  EXPECT_EQ(SolveQuadMappingMatrix(point.data(), kSquare.data(), &matrix), ErrBadParameter);
}

TEST(Rectangles, BoundsOfTheMappedShape) {
  // Bounds are top, left, bottom, right, and halves round upwards: -79.5 becomes -79 and 20.5
  // becomes 21. Upright means that the sides stay parallel to the axes, as they do in a quarter
  // turn. The last case reaches from x = -80 across the horizon at -64, so nothing short of the
  // full range bounds it.
  const struct {
    Matrix3x3 matrix;
    Rect16 bounds;
    bool upright;
  } cases[] = {
      {Affine(1, 0, 0, 1, 0.5, -0.5), {-10, -79, 30, 21}, true},
      {Affine(-2, 0, 0, 1), {-10, -40, 30, 160}, true},
      {Affine(0, 1, -1, 0), {-80, -30, 20, 10}, true},
      {Affine(1, 0, 1, 1), {-10, -90, 30, 50}, false},
      {Affine(1000, 0, 0, 1), {-10, INT16_MIN, 30, 20000}, true},
      {kReceding, {INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX}, false},
  };
  for (const auto& c : cases) {
    Rect16 rect = {-10, -80, 30, 20};
    EXPECT_EQ(TransformRectBy(&c.matrix, &rect, nullptr), c.upright) << &c - cases;
    EXPECT_EQ(rect, c.bounds) << &c - cases;
  }

  FixedBox box = {0, 0, Fixed(64), Fixed(3)};
  Quad corners = {};
  EXPECT_FALSE(TransformFixedRectBy(&kReceding, &box, corners.data()));
  // The right edge is halved by its divisor of 2 while the left keeps its height, so the box must
  // take its bottom from the left edge.
  EXPECT_EQ(corners, (Quad{At(0, 0), At(32, 0), At(32, 1.5), At(0, 3)}));
  EXPECT_EQ((FixedXY{box.right, box.bottom}), At(32, 3));
}

TEST(Rectangles, ShiftAndIntersect) {
  Rect16 rect = {0, 10, 20, 32760};
  ShiftRect(&rect, 10, -5);
  // 32760 + 10 does not fit a short and stops at INT16_MAX instead of wrapping round to a negative
  // edge.
  EXPECT_EQ(rect, (Rect16{-5, 20, 15, INT16_MAX}));
  const Rect16 overlapping = {0, 0, 50, 50}, touching = {15, 0, 50, 50};
  EXPECT_TRUE(IntersectRects(&rect, &overlapping, &rect));
  EXPECT_EQ(rect, (Rect16{0, 20, 15, 50}));
  // The bottom of one is the top of the other at 15, which shares no area, and the result is
  // cleared.
  EXPECT_FALSE(IntersectRects(&rect, &touching, &rect));
  EXPECT_EQ(rect, Rect16{});
}

// The sanitizers watch for overflow on the way.
TEST(Matrices, ExtremeMatricesGiveOrderedBounds) {
  test::Random random;
  const auto word = [&] {
    return std::array{0, 1, -1, kFixedOne, kFractOne, INT32_MIN, INT32_MAX}[random.Below(7)];
  };
  const auto figure = [&] { return Quad{{{word(), word()}, {word(), word()}, {word(), word()}, {}}}; };
  // One round in five uses the random words as they are, and the others pass them through one
  // operation first. Results are ignored, as a failed inversion or mapping is fine here.
  for (int round = 0; round < 2000; ++round) {
    Matrix3x3 matrix = {word(), word(), word(), word(), word(), word(), word(), word(), word()};
    if (round % 5 == 1) ConcatenateMatrix(&matrix, &matrix);
    if (round % 5 == 2) InvertMatrix(&matrix, &matrix);
    if (round % 5 == 3) RotateMatrixBy(&matrix, word(), word(), word());
    if (round % 5 == 4) SolveQuadMappingMatrix(figure().data(), figure().data(), &matrix);
    // The box may start with its edges reversed, and the result must be in order even so.
    FixedBox box = {word(), word(), word(), word()};
    TransformFixedRectBy(&matrix, &box, nullptr);
    ASSERT_TRUE(box.left <= box.right && box.top <= box.bottom) << round;
  }
}

}  // namespace
}  // namespace ferrolink::host
