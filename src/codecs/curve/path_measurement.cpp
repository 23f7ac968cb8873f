// Lengths along a path, and the points that they lead to. Doubles here are in the units of `Fixed16`.
#include <cmath>
#include <optional>

#include "codecs/curve/path.h"
#include "codecs/curve/path_calls.h"

namespace ferrolink::curve {
namespace {

// Measures contours, turns a length along a path into a point and direction, and finds nearest
// points and crossings with a given x or y. Most calls hand a visitor to CurveWalkContour, which
// feeds it closed segments until it answers true. For lengths, each segment becomes a Polynomial,
// whose arc length has a closed form; going from length back to parameter takes a bisection. The
// search for the closest stored point reads the contours directly instead.
constexpr double kLengthTolerance = 0.1 * kFixedOne;
constexpr int kMaxBisections = 40;  // More than the longest segment needs.
constexpr Wide64 kClosestPointTolerance = kFixedOne / 256;

struct Vector {
  double x, y;

  static Vector Of(FixedXY point) { return {static_cast<double>(point.x), static_cast<double>(point.y)}; }
  Vector operator+(Vector other) const { return {x + other.x, y + other.y}; }
  Vector operator-(Vector other) const { return {x - other.x, y - other.y}; }
  Vector operator*(double factor) const { return {x * factor, y * factor}; }
  double Dot(Vector other) const { return x * other.x + y * other.y; }
  double Length() const { return std::sqrt(Dot(*this)); }
};

// Clamping comes first because converting a double outside the integer's range is undefined.
Fixed16 Truncate(double value) {
  return static_cast<Fixed16>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

// A segment as a0 + a1 t + a2 t^2.
struct Polynomial {
  explicit Polynomial(const Segment& segment) : a0(Vector::Of(segment.start)) {
    const Vector control = Vector::Of(segment.control), end = Vector::Of(segment.end);
    // For a line this makes a2 exactly 0, which IsStraight relies on. A curve whose control point
    // is the exact midpoint comes out straight too: 0, 5, 10 gives a1 = 10 and a2 = 0.
    a1 = segment.is_line ? end - a0 : (control - a0) * 2;
    a2 = end - a0 - a1;
  }

  bool IsStraight() const { return a2.x == 0 && a2.y == 0; }
  Vector At(double t) const { return a0 + (a1 + a2 * t) * t; }
  Vector Derivative(double t) const { return a1 + a2 * (2 * t); }

  Vector a0, a1, a2;
};

// The speed is 2 |a2| sqrt((t + b)^2 + k^2). In this form its integral stays finite for a segment that stops
// or doubles back, where k is 0.
double LengthUpTo(const Polynomial& curve, double t) {
  // The speed is constant here. Leaving early also keeps the divisions below from dividing by a
  // square of 0.
  if (curve.IsStraight()) return curve.a1.Length() * t;
  const double square = curve.a2.Dot(curve.a2);
  const double b = curve.a1.Dot(curve.a2) / (2 * square);
  const double k = std::abs(curve.a1.x * curve.a2.y - curve.a1.y * curve.a2.x) / (2 * square);
  const auto integral = [k](double u) {
    return u * std::sqrt(u * u + k * k) + (k > 0 ? k * k * std::asinh(u / k) : 0);
  };
  // The 2 in the speed cancels the half in the integral. A coordinate that runs 0, 10, 0 on one
  // axis has a1 = 20, a2 = -20, b = -0.5 and k = 0, so the length is 20 * (0.25 + 0.25) = 10: out
  // to 5 and back.
  return std::sqrt(square) * (integral(b + t) - integral(b));
}

double ParameterAtLength(const Polynomial& curve, double length, double whole_length) {
  // A segment without length has no quotient, and answers its start.
  if (curve.IsStraight()) return whole_length > 0 ? length / whole_length : 0;
  if (length <= 0) return 0;
  if (length >= whole_length) return 1;
  // Length never falls as t grows, so the sign of what is missing tells which way to step. Toward
  // t = 0.8 the tries run 0.5, 0.75, 0.875, 0.8125, until the length is within the tolerance.
  double t = 0.5, step = 0.25;
  for (int i = 0; i < kMaxBisections; ++i, step /= 2) {
    const double missing = length - LengthUpTo(curve, t);
    if (std::abs(missing) <= kLengthTolerance) break;
    t += missing > 0 ? step : -step;
  }
  return t;
}

// Visits the segments of the wanted contour until `visit` answers true. False when there is no such contour.
template <class Visit>
bool CurveWalkContour(const uint8_t* path, uint32_t wanted, Visit visit) {
  uint32_t begun = 0;
  for (Contour contour : Contours(path)) {
    // Contours are numbered from 1 here, and those without points get no number.
    if (contour.count == 0 || (++begun != wanted && wanted != kAllContours)) continue;
    const uint32_t last = contour.count - 1;
    const bool repeats_first = last > 0 && contour.Point(last) == contour.Point(0);
    // The contour is closed anyway, so the repeated point is dropped. The loop variable is a copy,
    // and the path itself stays as it is.
    if (repeats_first && (contour.IsControl(0) || contour.IsControl(last))) --contour.count;
    if (ForEachSegment(contour, Closing::kClosed, visit) || begun == wanted) return true;
  }
  // Asking for all contours succeeds even if the path has none with points.
  return wanted == kAllContours;
}

struct Place {
  FixedXY point = {};
  Vector direction = {};
  bool reached = false;  // If not, the point is the path's end.
};

Place PlaceAtLength(const uint8_t* path, uint32_t contour, double length) {
  Place place;
  double before = 0;
  CurveWalkContour(path, contour, [&](const Segment& segment) {
    const Polynomial curve(segment);
    const double whole_length = LengthUpTo(curve, 1);
    // A length that ends exactly at a joint belongs to the segment before it. The end is noted
    // each time, so that a length beyond the path leaves the last one in place.
    if (before + whole_length < length) {
      before += whole_length;
      place.point = segment.end;
      return false;
    }
    const double t = ParameterAtLength(curve, length - before, whole_length);
    const Vector point = curve.At(t);
    place = {{Truncate(point.x), Truncate(point.y)}, curve.Derivative(t), true};
    return true;
  });
  return place;
}

constexpr Wide64 RoundedQuotient(Wide64 dividend, Wide64 divisor) {
  // Division truncates, so half the divisor is added away from zero first: 7 / 2 gives 4 and -7 /
  // 2 gives -4. The divisor must be positive.
  return (dividend + (dividend < 0 ? -divisor : divisor) / 2) / divisor;
}

// A line counts only where it does not run backward.
std::optional<Fixed16> LineYAt(FixedXY from, FixedXY to, Fixed16 x) {
  if (x < from.x || x > to.x) return std::nullopt;
  // Only x == from.x gets this far on a vertical line, and the division below would be by 0.
  if (from.x == to.x) return from.y;
  const Wide64 slope = RoundedQuotient((Wide64{to.y} - from.y) * kFixedOne, Wide64{to.x} - from.x);
  return Saturate(from.y + RoundedQuotient((Wide64{x} - from.x) * slope, kFixedOne));
}

std::optional<Fixed16> QuadYAt(const Quadratic& curve, Fixed16 x) {
  const auto& [start, control, end] = curve;
  const FixedBox bounds = QuadBounds(curve);
  if (x < bounds.left || x > bounds.right) return std::nullopt;
  if (x == start.x) return start.y;
  if (x == end.x) return end.y;

  const Wide64 a = Wide64{start.x} - x, b = Wide64{control.x} - x, c = Wide64{end.x} - x;
  // Differences of two coordinates can need one bit more than Fixed16 has. Halving all three
  // leaves the roots where they are.
  const int shift = std::max({std::abs(a), std::abs(b), std::abs(c)}) > INT32_MAX;
  std::array<Fract30, 2> t = {};
  if (QuadCrossings(Saturate(a >> shift), Saturate(b >> shift), Saturate(c >> shift), t) <= 0) {
    // Rounding has lost a root that only grazes.
    t[0] = std::clamp(QuadTurningPoint(start.x, control.x, end.x), 0, kFractOne);
  }
  // The roots ascend, so t[0] is the crossing met first along the curve.
  return QuadPointAt(start.y, control.y, end.y, t[0]);
}

}  // namespace

ResultCode CurveContourLength(void*, const uint8_t* path, uint32_t contour, Wide64* length) {
  if (!length) return ErrBadParameter;
  double sum = 0;
  const bool measured = CurveWalkContour(path, contour, [&](const Segment& segment) {
    sum += LengthUpTo(Polynomial(segment), 1);
    return false;
  });
  // A missing contour leaves the length untouched, yet the call succeeds. The sum is held to the
  // range of Fixed16 although the result is wider.
  if (measured) StoreNative<Wide64>(length, Truncate(sum));
  return ResultOK;
}

ResultCode CurvePointAtLength(void*, const uint8_t* path, uint32_t contour, Fixed16 length, FixedXY* point,
                              FixedXY* tangent) {
  const Place place = PlaceAtLength(path, contour, length);
  // A length beyond the end leaves both results untouched, since the direction then stays zero.
  if (point && place.reached) *point = place.point;
  if (const double speed = place.direction.Length(); tangent && speed > 0) {
    // The tangent is scaled to a length of 1.0: a direction of (3, 4) has speed 5 and gives (0.6,
    // 0.8).
    const Vector unit = place.direction * (kFixedOne / speed);
    *tangent = {Truncate(std::round(unit.x)), Truncate(std::round(unit.y))};
  }
  return ResultOK;
}

ResultCode CurveFindClosestPoint(void*, const uint8_t* path, const FixedXY* point, int32_t* contour,
                                 int32_t* index, Fixed16* distance) {
  struct {
    int32_t contour = 0, index = 0;
    std::optional<float> distance;
  } closest;
  int32_t number = 0;
  for (const Contour each : Contours(point ? path : nullptr)) {
    // Only stored points are compared, control points among them, not the curve between them.
    for (uint32_t i = 0; i < each.count; ++i) {
      const Vector offset = Vector::Of(each.Point(i)) - Vector::Of(*point);
      const auto dx = static_cast<float>(offset.x), dy = static_cast<float>(offset.y);
      const float away = std::sqrt(dx * dx + dy * dy);
      // The first of equally near points wins.
      if (!closest.distance || away < *closest.distance) closest = {number, static_cast<int32_t>(i), away};
    }
    // Contours count from 0 here, and empty ones count too, unlike in CurveWalkContour.
    ++number;
  }
  if (contour) *contour = closest.contour;
  if (index) *index = closest.index;
  if (distance) *distance = Truncate(closest.distance.value_or(0));
  return ResultOK;
}

// Halves the stretch toward whichever end is nearer, so it finds a local minimum.
ResultCode CurveLengthAtClosestPoint(void*, const uint8_t* path, Fixed16 start, Fixed16 end,
                                     const FixedXY* point, Fixed16* length) {
  if (!point) return ErrBadParameter;
  // Squares order the distances as well as roots would. Each call walks the path from its
  // beginning.
  const auto squared_distance = [&](Fixed16 along) {
    const Vector offset = Vector::Of(PlaceAtLength(path, kAllContours, along).point) - Vector::Of(*point);
    return offset.Dot(offset);
  };
  double from_start = squared_distance(start), from_end = squared_distance(end);
  while (Wide64{end} - start > kClosestPointTolerance) {
    // The subtraction is done in 64 bits because the stretch can exceed Fixed16, though its half
    // cannot. If end is not beyond start, the loop is skipped and start is the answer.
    const auto half = static_cast<Fixed16>((Wide64{end} - start) / 2);
    if (from_start >= from_end) {
      from_start = squared_distance(start += half);
    } else {
      from_end = squared_distance(end -= half);
    }
  }
  if (length) *length = start;
  return ResultOK;
}

ResultCode CurveCrossingCoordinate(void*, const uint8_t* path, Fixed16 value, bool value_is_x,
                                   Fixed16* crossing) {
  if (!crossing) return ErrBadParameter;
  std::optional<Fixed16> found;
  CurveWalkContour(path, kAllContours, [&](Segment segment) {
    // Swapping the axes lets the same two routines find x for a given y. The segment is a copy, so
    // the path is not changed.
    if (!value_is_x) {
      for (FixedXY* point : {&segment.start, &segment.control, &segment.end}) std::swap(point->x, point->y);
    }
    found = segment.is_line ? LineYAt(segment.start, segment.end, value) : QuadYAt(segment, value);
    // The first segment in path order with an answer ends the walk.
    return found.has_value();
  });
  *crossing = found.value_or(kNoCrossing);
  return ResultOK;
}

}  // namespace ferrolink::curve
