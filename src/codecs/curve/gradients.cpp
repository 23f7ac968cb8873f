/*
 * Turns the stops and geometry of a gradient into runs of dithered 32-bit colours. `MakeGradient`
 * boils the render record, the matrix and the path's box down to a few coefficients. For each run,
 * `CurveGradientSpan` first works out the t of every pixel from its row and x, then takes the
 * colours from the ramp between the two stops around t. The ramp found last stays in the gradient,
 * so a span changes it, but this saves searches without affecting the result.
 */
#include "codecs/curve/gradients.h"

#include <emmintrin.h>

#include <cmath>
#include <limits>

#include "frame/host_services.h"

namespace ferrolink::curve {
namespace {

// Opens the outer ramps, so that no t beyond the stops sets off another search.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kChannels = 4;

// By `DitherPhase`, in steps of an 8-bit channel. Indexed pixels are dithered by their lookup instead.
constexpr float kDither[4] = {-2, 1, 2, -3};

Fixed16 LocationOf(const uint8_t* stop) {
  return static_cast<Fixed16>(LoadBig32(stop + sizeof(ColorARGB16)));
}
// The stop stores alpha first and the lanes start with blue, so lane 0 reads the word at byte 6
// and lane 3 the one at byte 0.
int ChannelOf(const uint8_t* stop, int lane) { return LoadBig16(stop + 2 * (kChannels - 1 - lane)); }

// Degrees from downward, kept half a degree off the vertical.
double FoldedAngle(Fixed16 angle) {
  double degrees = static_cast<double>(angle) / kFixedOne;
  // An angle of 800 becomes 80, and the result is then 100. Those from -90 to 450 are used as they
  // are.
  if (degrees < -90 || degrees > 450) degrees -= 360 * std::floor(degrees / 360);
  if (std::abs(degrees) < 0.5) return degrees < 0 ? 180.5 : 179.5;
  return std::abs(degrees - 180) < 0.5 ? 0.5 : 180 - degrees;
}

// How much a pixel across counts against a pixel down, for an angle from 0 to 90 degrees.
double SlopeFor(double degrees, int width) {
  constexpr double kRadiansPerDegree = double{0.0055555557f} * 3.1415f;
  constexpr double kLeastSlope = 1.0 / 32;
  constexpr int kLevelRise = 16000, kSlopeWithoutWidth = 100;
  // The tangent has no bound near 90 degrees, so here the width decides: 100 pixels give 160, and
  // 20000 give 1, since the division yields 0.
  if (degrees > 89) return width == 0 ? kSlopeWithoutWidth : std::max(kLevelRise / width, 1);
  // Half a degree has a tangent of about 0.009 and is raised to 1/32.
  return std::max(std::trunc(std::tan(degrees * kRadiansPerDegree) * kFixedOne) / kFixedOne, kLeastSlope);
}

// With x and y counted from the corner where the gradient starts, t is |m x + y| / (m w + h).
Gradient::Linear MakeLinear(const CurveRenderRecord& record, const Matrix3x3& matrix,
                            const FixedBox& bounds) {
  const int left = bounds.left >> kFixedBits, top = bounds.top >> kFixedBits;
  const int width = (bounds.right >> kFixedBits) - left, height = (bounds.bottom >> kFixedBits) - top;
  double degrees = FoldedAngle(record.angle_or_radius);
  const bool upward = std::abs(degrees) > 90;
  // Mirrors an upward angle into the downward half and keeps its sign: 135 becomes 45, and -135
  // becomes -45.
  if (upward) degrees = std::copysign(180, degrees) - degrees;
  const bool leftward = degrees < 0;

  const double slope = SlopeFor(std::abs(degrees), width);
  // Makes t reach 1.0 at the opposite corner: with slope 1 and a box of 100 by 50, each step
  // counts 1/150. The lower limit keeps an empty box from dividing by zero.
  const double scale = kFixedOne / std::max(slope * width + height, 1.0);
  const double shift_x = RoundToPixel(MultiplyFixed(record.centre.x, matrix.a));
  const double shift_y = RoundToPixel(MultiplyFixed(record.centre.y, matrix.d));
  const double at_row_0 = shift_y + (upward ? height + top : -top);
  // Going leftward, the left side is the far one and gets the whole width, so t falls towards the
  // right.
  const auto side = [&](bool is_far) {
    return (slope * (shift_x + (is_far ? width : 0)) + at_row_0) * scale;
  };
  return {side(leftward), side(!leftward), upward ? -scale : scale, left, std::max(width, 1)};
}

// The centre goes where the path goes, and the radius grows as the axis that grows most.
Gradient::Circular MakeCircular(const CurveRenderRecord& record, const Matrix3x3& matrix) {
  WidePoint centre;
  CurveMapPoints(matrix, ClassifyMatrix(&matrix), {&record.centre, 1}, &centre);
  const auto square = [](double x, double y) { return x * x + y * y; };
  // A matrix that doubles x and triples y gives 3, so a radius of 10 pixels becomes 30.
  const double scale =
      std::sqrt(std::max(square(matrix.a, matrix.b), square(matrix.c, matrix.d))) / kFixedOne;
  const double radius = std::trunc(record.angle_or_radius * scale);
  return {static_cast<float>(RoundToPixel(Saturate(centre.x)) + 1),
          static_cast<float>(RoundToPixel(Saturate(centre.y))),
          static_cast<float>(kFixedOne / (radius != 0 ? radius : 1))};
}

// Below the first stop the first ramp runs on; beyond the last its colour stays.
Gradient::Ramp FindRamp(ByteSpan stops, float t) {
  const auto stop = [&](size_t index) { return &stops[index * kGradientStopBytes]; };
  const size_t count = stops.size() / kGradientStopBytes;
  // Searches for the first stop at or beyond t, starting from the second, so that there is always
  // one before it. With stops at 0, 0.5 and 1.0, a t of 0.5 ends with `next` at 1, the ramp that
  // it closes.
  size_t next = 1;
  for (size_t end = count; next < end;) {
    const size_t middle = (next + end) / 2;
    if (static_cast<float>(LocationOf(stop(middle))) < t) {
      next = middle + 1;
    } else {
      end = middle;
    }
  }

  // Beyond the last stop both ends are the same, so each rise is 0 and no division by their
  // distance of 0 takes place.
  const uint8_t *from = stop(next - 1), *to = next < count ? stop(next) : from;
  const auto location = static_cast<float>(LocationOf(from));
  Gradient::Ramp ramp = {next == 1 ? -kInfinity : location,
                         next == count ? kInfinity : static_cast<float>(LocationOf(to)), location};
  for (int lane = 0; lane < kChannels; ++lane) {
    const int rise = ChannelOf(to, lane) - ChannelOf(from, lane);
    const Fixed16 slope = rise == 0 ? 0 : DivideFixed(rise, Wide64{LocationOf(to)} - LocationOf(from));
    ramp.color[lane] = static_cast<float>(ChannelOf(from, lane)) / 256;
    // A channel that rises by 65535 from 0 to 1.0 gains about 256 over the ramp, in steps of an
    // 8-bit channel.
    ramp.slope[lane] = static_cast<float>(slope) / (256 * kFixedOne);
  }
  return ramp;
}

// The t of each pixel, four at a time.
template <class Formula>
void FillParameters(int x, int count, float* t, Formula formula) {
  __m128 xs = _mm_add_ps(_mm_set1_ps(static_cast<float>(x)), _mm_setr_ps(0, 1, 2, 3));
  // Writes whole groups of four: a count of 5 fills 8 places, so `t` needs room for the count
  // rounded up.
  for (int i = 0; i < count; i += 4, xs = _mm_add_ps(xs, _mm_set1_ps(4))) _mm_storeu_ps(t + i, formula(xs));
}

// A pixel has the colour of its right side.
void LinearParameters(const Gradient::Linear& linear, int row, int x, int count, float* t) {
  const double at_left = std::abs(linear.left_side + linear.row_weight * row);
  const double at_right = std::abs(linear.right_side + linear.row_weight * row);
  const __m128 start = _mm_set1_ps(static_cast<float>(at_left));
  const __m128 step = _mm_set1_ps(static_cast<float>((at_right - at_left) / linear.width));
  // In a box 10 pixels wide whose left is 20, pixel 20 lies at 1/10 of the way and pixel 29 at the
  // right side.
  FillParameters(x + 1 - linear.left, count, t, [&](__m128 xs) {
    return _mm_min_ps(_mm_max_ps(start + step * xs, _mm_setzero_ps()), _mm_set1_ps(kFixedOne));
  });
}

void CircularParameters(const Gradient::Circular& circle, int row, int x, int count, float* t) {
  const __m128 dy = _mm_set1_ps(static_cast<float>(row) - circle.y);
  FillParameters(x, count, t, [&](__m128 xs) {
    const __m128 dx = xs - circle.x;
    // This is 1.0 at the centre and 0 at the radius. Farther out it turns negative and is not
    // limited, so the first ramp runs on there.
    return (1.0f - _mm_sqrt_ps(dx * dx + dy * dy) * circle.inverse_radius) * float{kFixedOne};
  });
}

float DitherAt(int pixel_size, int x, int row) {
  // Only 16-bit pixels alternate along a row. At 32 bits an even row gets 1 and an odd row -2.
  return pixel_size <= 8 ? 0 : kDither[DitherPhase(pixel_size == 16 ? x : 0, row)];
}

}  // namespace

Gradient MakeGradient(const CurveRenderRecord& record, ByteSpan stops, const Matrix3x3& matrix,
                      const FixedBox& bounds) {
  // The stops are not copied, so their bytes must outlive the gradient.
  Gradient gradient = {stops, record.pixel_size, record.gradient_kind != kGradientLinear};
  if (gradient.is_circular) {
    gradient.circular = MakeCircular(record, matrix);
  } else {
    gradient.linear = MakeLinear(record, matrix, bounds);
  }
  return gradient;
}

void CurveGradientSpan(Gradient& gradient, int row, int x, int count, uint32_t* colors) {
  float t[kGradientRun];
  if (gradient.is_circular) {
    CircularParameters(gradient.circular, row, x, count, t);
  } else {
    LinearParameters(gradient.linear, row, x, count, t);
  }

  // The phase depends only on whether x is odd, so two values serve the whole run.
  const __m128 dither[2] = {_mm_set1_ps(DitherAt(gradient.pixel_size, x, row)),
                            _mm_set1_ps(DitherAt(gradient.pixel_size, x + 1, row))};
  for (int i = 0; i < count;) {
    // A new gradient's ramp has both limits at 0, which no t satisfies, so the first pixel
    // searches.
    if (t[i] <= gradient.ramp.low || t[i] > gradient.ramp.high)
      gradient.ramp = FindRamp(gradient.stops, t[i]);
    const Gradient::Ramp ramp = gradient.ramp;
    const __m128 color = _mm_loadu_ps(ramp.color), slope = _mm_loadu_ps(ramp.slope);
    do {
      const __m128 exact = color + slope * (t[i] - ramp.location) + dither[i & 1];
      // The upper limit must come before the conversion, which turns a value too large for an
      // integer into a negative one. Negative values become 0 in the last packing step.
      const __m128i words = _mm_cvttps_epi32(_mm_min_ps(exact, _mm_set1_ps(UINT8_MAX)));
      const __m128i halves = _mm_packs_epi32(words, words);
      colors[i++] = _mm_cvtsi128_si32(_mm_packus_epi16(halves, halves));
    } while (i < count && t[i] > ramp.low && t[i] <= ramp.high);
  }
}

ByteSpan StopsUpToEnd(const uint8_t* stops) {
  // Otherwise some stop must lie at 1.0 or beyond, since nothing else ends the walk. That stop is
  // included.
  if (!stops) return {};
  const uint8_t* last = stops;
  while (LocationOf(last) < kFixedOne) last += kGradientStopBytes;
  return {stops, last + kGradientStopBytes};
}

}  // namespace ferrolink::curve
