// Points and rectangles, and their way through a matrix.
#include <span>

#include "host/arithmetic/real_matrix.h"
#include "host/arithmetic/rounding.h"
#include "host/services.h"

namespace ferrolink::host {
namespace {

constexpr int kCorners = 4;
constexpr double kFar = std::numeric_limits<double>::infinity();

struct RealBox {
  RealPoint low, high;
};

RealBox MapBox(const Matrix3x3& matrix, const RealBox& box, FixedXY* mapped_corners) {
  const RealMatrix mapping = RealMatrix::Of(matrix);
  const RealPoint corners[kCorners] = {box.low, {box.high.x, box.low.y}, box.high, {box.low.x, box.high.y}};
  RealBox bounds = {{kFar, kFar}, {-kFar, -kFar}};
  bool meets_horizon = false;
  for (int i = 0; i < kCorners; ++i) {
    const RealPoint point = mapping.Map(corners[i]);
    bounds.low = {std::min(bounds.low.x, point.x), std::min(bounds.low.y, point.y)};
    bounds.high = {std::max(bounds.high.x, point.x), std::max(bounds.high.y, point.y)};
    meets_horizon |= mapping.Weight(corners[i]) * mapping.Weight(corners[0]) <= 0;
    if (mapped_corners) mapped_corners[i] = point.Rounded();
  }
  return meets_horizon ? RealBox{{-kFar, -kFar}, {kFar, kFar}} : bounds;
}

bool KeepsRectangles(const Matrix3x3& m) {
  return m.u == 0 && m.v == 0 && m.w != 0 && ((m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0));
}

// Halves go up on both sides of zero, so that moving a rectangle never changes its size.
int16_t NearestEdge(double value) { return Saturate<int16_t>(RoundToInt32(std::floor(value + 0.5))); }

}  // namespace

ResultCode TransformFixedPointsBy(const Matrix3x3* matrix, FixedXY* points, int32_t count) {
  if (count < 0 || (!points && count > 0)) return ErrBadParameter;
  const RealMatrix mapping = RealMatrix::Of(matrix ? *matrix : kIdentityMatrix);
  ResultCode result = ResultOK;
  for (FixedXY& point : std::span(points, static_cast<size_t>(count))) {
    const RealPoint real = RealPoint::Of(point);
    if (mapping.Weight(real) == 0) result = ErrDataOutOfRange;
    point = mapping.Map(real).Rounded();
  }
  return result;
}

bool TransformFixedRectBy(const Matrix3x3* matrix, FixedBox* box, FixedXY* corners) {
  if (!matrix) matrix = &kIdentityMatrix;
  const RealBox real = {RealPoint::Of({box->left, box->top}), RealPoint::Of({box->right, box->bottom})};
  const RealBox bounds = MapBox(*matrix, real, corners);
  const FixedXY low = bounds.low.Rounded(), high = bounds.high.Rounded();
  *box = {low.x, low.y, high.x, high.y};
  return KeepsRectangles(*matrix);
}

bool TransformRectBy(const Matrix3x3* matrix, Rect16* rect, FixedXY* corners) {
  if (!matrix) matrix = &kIdentityMatrix;
  const auto point = [](double x, double y) { return RealPoint{x, y}; };
  const auto [low, high] =
      MapBox(*matrix, {point(rect->left, rect->top), point(rect->right, rect->bottom)}, corners);
  *rect = {NearestEdge(low.y), NearestEdge(low.x), NearestEdge(high.y), NearestEdge(high.x)};
  return KeepsRectangles(*matrix);
}

void ShiftRect(Rect16* rect, int16_t dh, int16_t dv) {
  *rect = {Saturate<int16_t>(rect->top + dv), Saturate<int16_t>(rect->left + dh),
           Saturate<int16_t>(rect->bottom + dv), Saturate<int16_t>(rect->right + dh)};
}

bool IntersectRects(const Rect16* a, const Rect16* b, Rect16* common) {
  const Rect16 both = {std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                       std::min(a->right, b->right)};
  if (common) *common = both.Empty() ? Rect16{} : both;
  return !both.Empty();
}

}  // namespace ferrolink::host
