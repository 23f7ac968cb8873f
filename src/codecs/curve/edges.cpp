#include "codecs/curve/edges.h"

#include <cstdlib>

#include "codecs/curve/path.h"
#include "frame/host_services.h"

namespace ferrolink::curve {
namespace {

using WideQuadratic = QuadraticOf<WidePoint>;

constexpr uint32_t kMinContourPoints = 3;

// The outer sides that a point lies beyond, by its outcode: above, left, right and below.
enum OutcodeSide { kAbove = 1, kLeft = 2, kRight = 4, kBelow = 8, kBeyondAnySide = 15 };
constexpr int kOutcodesPerRow = 3;
constexpr int kOutcodeSides[] = {kAbove | kLeft, kAbove,         kAbove | kRight, kLeft,          0,
                                 kRight,         kBelow | kLeft, kBelow,          kBelow | kRight};

// Longer segments are halved. That keeps all differences within 32 bits, and 64 steps close to any curve.
constexpr Wide64 kMaxExtent = Wide64{2048} * kFixedOne;

// Quadratics are stepped with four fraction bits. Each level doubles the steps and quarters the error.
constexpr int kDroppedBits = 12;
constexpr int kMaxLevel = 6;
constexpr int kFlatEnough = 85;

constexpr Wide64 Boundary(int pixel) { return Wide64{pixel} * kFixedOne; }
constexpr Wide64 SampleY(int row) { return Boundary(row) + kFixedHalf; }

// Only for points of one segment of at most `kMaxExtent`.
constexpr FixedXY Offset(WidePoint from, WidePoint to) {
  return {static_cast<Fixed16>(to.x - from.x), static_cast<Fixed16>(to.y - from.y)};
}

void SetSteps(CurveEdge& edge, WideQuadratic curve) {
  for (WidePoint* point : {&curve.start, &curve.control, &curve.end}) {
    *point = {point->x >> kDroppedBits, point->y >> kDroppedBits};
  }
  const FixedXY first = Offset(curve.start, curve.control), second = Offset(curve.control, curve.end);
  const int ddx = second.x - first.x, ddy = second.y - first.y;
  int level = 1;
  for (int error = std::abs(ddx) + std::abs(ddy) + std::max(std::abs(ddx), std::abs(ddy));
       error > kFlatEnough && level < kMaxLevel; error >>= 2) {
    ++level;
  }
  const int shift = kDroppedBits - 2 * level;
  edge.step_end = {curve.start.x << kDroppedBits, curve.start.y << kDroppedBits};
  edge.next_step = {(ddx + (first.x << (level + 1))) << shift, (ddy + (first.y << (level + 1))) << shift};
  edge.step_change = {2 * ddx << shift, 2 * ddy << shift};
}

void StartEdge(CurveEdge& edge, int top) {
  if (edge.first_row >= top) {
    StepEdgeTo(edge, edge.first_row);
    edge.previous_x = edge.x - edge.slope;
    return;
  }
  edge.first_row = top;
  StepEdgeTo(edge, top - 1);
  AdvanceEdge(edge, top);
}

// The control point's y lies between those of the ends. A line has its end for a control point.
void AddEdge(EdgeList& list, WideQuadratic curve) {
  const bool is_line = curve.control == curve.end;
  const bool upward = curve.start.y > curve.end.y;
  if (upward) std::swap(curve.start, curve.end);
  const int first_row = RoundToPixel(curve.start.y), end_row = RoundToPixel(curve.end.y);
  if (std::max(first_row, list.area.top) >= std::min(end_row, list.area.bottom)) return;
  if (list.count == list.room.size()) {
    list.overflowed = true;
    return;
  }

  const auto [left, right] = std::minmax({curve.start.x, curve.control.x, curve.end.x});
  CurveEdge& edge = list.room[list.count++];
  edge = {.direction = upward ? -1 : 1,
          .first_row = first_row,
          .end_row = end_row,
          .leftmost_pixel = RoundToPixel(left),
          .rightmost_pixel = RoundToPixel(right),
          .step_end = curve.start,
          .next_step = Offset(curve.start, curve.end)};
  if (!is_line && edge.leftmost_pixel != edge.rightmost_pixel) SetSteps(edge, curve);
  edge.step_end.x += kFixedHalf;
  StartEdge(edge, list.area.top);
}

// One edge for each `kMaxExtent` of the area's height.
void AddVertical(EdgeList& list, Wide64 x, Wide64 from_y, Wide64 to_y) {
  for (Wide64 top = Boundary(list.area.top); top < Boundary(list.area.bottom); top += kMaxExtent) {
    const auto at = [&](Wide64 y) { return WidePoint{x, std::clamp(y, top, top + kMaxExtent)}; };
    AddEdge(list, {at(from_y), at(to_y), at(to_y)});
  }
}

void AddMonotonicPieces(EdgeList& list, const WideQuadratic& curve) {
  const auto& [start, control, end] = curve;
  if (!QuadTurns(start.y, control.y, end.y)) return AddEdge(list, curve);
  const FixedXY b = Offset(start, control), c = Offset(start, end);
  const Fract30 t = QuadTurningPoint(0, b.y, c.y);
  const WidePoint turn = {start.x + QuadPointAt(0, b.x, c.x, t), start.y + QuadExtremum(0, b.y, c.y)};
  AddEdge(list, {start, {start.x + MultiplyFract(b.x, t), turn.y}, turn});
  AddEdge(list, {turn, {end.x + MultiplyFract(b.x - c.x, kFractOne - t), turn.y}, end});
}

// What lies far to the side only counts toward the winding, which a vertical line does as well. So however
// long a segment is, few of its halves are halved again.
void AddSegment(EdgeList& list, const WideQuadratic& curve) {
  const auto& [start, control, end] = curve;
  const auto [left, right] = std::minmax({start.x, control.x, end.x});
  const auto [top, bottom] = std::minmax({start.y, control.y, end.y});
  if (bottom <= Boundary(list.area.top) || top >= Boundary(list.area.bottom)) return;

  const Wide64 far_left = Boundary(list.area.left) - kMaxExtent;
  const Wide64 far_right = Boundary(list.area.right) + kMaxExtent;
  if (right < far_left) return AddVertical(list, far_left, start.y, end.y);
  if (left > far_right) return AddVertical(list, far_right, start.y, end.y);
  if (right - left <= kMaxExtent && bottom - top <= kMaxExtent) return AddMonotonicPieces(list, curve);

  const WidePoint middle = MidpointOf(start, end);
  const std::array<WideQuadratic, 2> line_halves = {{{start, middle, middle}, {middle, end, end}}};
  for (const WideQuadratic& half : control == end ? line_halves : curve.Halves()) AddSegment(list, half);
}

}  // namespace

void StepEdgeTo(CurveEdge& edge, int row) {
  WidePoint from;
  FixedXY step;
  do {
    from = edge.step_end;
    step = edge.next_step;
    edge.step_end = {from.x + step.x, from.y + step.y};
    edge.next_step = {step.x + edge.step_change.x, step.y + edge.step_change.y};
  } while (edge.step_end.y < SampleY(row));

  const int first_row = RoundToPixel(from.y);
  edge.step_end_row = RoundToPixel(edge.step_end.y);
  edge.slope = DivideFixed(step.x, step.y);
  edge.x = from.x + MultiplyDivide(static_cast<Fixed16>(SampleY(first_row) - from.y), step.x, step.y) +
           MulFixedToWide(edge.slope, row - first_row);
}

int ClipOutcode(WidePoint point, const WideBox& box) {
  const int column = point.x < box.left ? 0 : point.x > box.right ? 2 : 1;
  const int row = point.y < box.top ? 0 : point.y > box.bottom ? 2 : 1;
  return kOutcodesPerRow * row + column;
}

namespace {

WidePoint MapPoint(const Matrix3x3& matrix, MatrixClass matrix_class, FixedXY point) {
  const WidePoint mapped = {MultiplyFixed(point.x, matrix.a) + MultiplyFixed(point.y, matrix.c) + matrix.tx,
                            MultiplyFixed(point.x, matrix.b) + MultiplyFixed(point.y, matrix.d) + matrix.ty};
  if (matrix_class != kMatrixPerspective) return mapped;

  // A point on the horizon goes as far as any matrix without perspective can send one.
  constexpr double kFarthest = 0x1p48;
  const Wide64 weight = MultiplyFixed(point.x, matrix.u) + MultiplyFixed(point.y, matrix.v) + matrix.w;
  const double scale = kFractOne / static_cast<double>(weight != 0 ? weight : 1);
  const auto project = [&](Wide64 value) {
    return static_cast<Wide64>(std::clamp(static_cast<double>(value) * scale, -kFarthest, kFarthest));
  };
  return {project(mapped.x), project(mapped.y)};
}

// A curve lies within its points, so a closed contour whose points all lie beyond one side crosses each row
// as often upward as downward there, and adds nothing within. A pixel's margin keeps it clear of the ramps
// and of the spans that are joined across a hairline.
bool LiesBeyondOneSide(const Contour& contour, const Matrix3x3& matrix, MatrixClass matrix_class,
                       const PixelBox& area) {
  const WideBox box = {Boundary(area.left - 1), Boundary(area.top - 1), Boundary(area.right + 1),
                       Boundary(area.bottom + 1)};
  int beyond = kBeyondAnySide;
  for (uint32_t i = 0; i < contour.count && beyond != 0; ++i) {
    beyond &= kOutcodeSides[ClipOutcode(MapPoint(matrix, matrix_class, contour.Point(i)), box)];
  }
  return beyond != 0;
}

}  // namespace

void CurveMapPoints(const Matrix3x3& matrix, MatrixClass matrix_class, std::span<const FixedXY> points,
                    WidePoint* mapped) {
  for (const FixedXY point : points) *mapped++ = MapPoint(matrix, matrix_class, point);
}

void CurveBuildEdges(EdgeList& list, const uint8_t* path, const Matrix3x3& matrix, bool may_lie_outside) {
  const MatrixClass matrix_class = ClassifyMatrix(&matrix);
  for (const Contour contour : Contours(path)) {
    if (contour.count < kMinContourPoints) continue;
    if (may_lie_outside && LiesBeyondOneSide(contour, matrix, matrix_class, list.area)) continue;
    ForEachSegment(contour, Closing::kClosed, [&](const Segment& segment) {
      const FixedXY points[] = {segment.start, segment.control, segment.end};
      WidePoint mapped[std::size(points)];
      CurveMapPoints(matrix, matrix_class, points, mapped);
      AddSegment(list, {mapped[0], mapped[1], mapped[2]});
      return list.overflowed;
    });
  }
}

void AddAreaSides(EdgeList& list) {
  const PixelBox& area = list.area;
  AddVertical(list, Boundary(area.left), Boundary(area.bottom), Boundary(area.top));
  AddVertical(list, Boundary(area.right), Boundary(area.top), Boundary(area.bottom));
}

}  // namespace ferrolink::curve
