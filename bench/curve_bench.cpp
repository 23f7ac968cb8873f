// The same thousand anti-aliased shapes through the Curve decompressor and through Cairo's image backend.
#include <cairo.h>

#include "bench/harness.h"
#include "host/imaging/decompression.h"
#include "tests/support/bytes.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::bench {
namespace {

using drawing::Point;

constexpr int kWidth = 640, kHeight = 480, kShapes = 1000, kArcs = 6;
constexpr double kPenWidth = 3;

// A template argument of both sides of a case, so that each style's two functions are instantiated
// from the same value.
enum class Style { kFill, kStroke, kGradient };

// Six quadratics that meet at corners, within a square of 16 to 256 pixels.
struct Shape {
  // ends[i] lies on the outline, and controls[i] shapes the arc from ends[i] to the next end, with
  // the last arc returning to ends[0].
  Point corner;
  double size;
  Point ends[kArcs], controls[kArcs];
  uint32_t color, other_color;
};

std::vector<Shape> Shapes() {
  test::Random random;
  std::vector<Shape> shapes(kShapes);
  for (Shape& shape : shapes) {
    const int size = random.Between(16, 256);
    // The corner is drawn below the frame's extent less the size, which keeps the square inside
    // the picture: a size of 256 leaves x below 384, and so a right edge below 640.
    shape = {{1.0 * random.Below(kWidth - size), 1.0 * random.Below(kHeight - size)}, 1.0 * size};
    const Point centre = shape.corner + Point{0.5, 0.5} * size;
    for (int i = 0; i < kArcs; ++i) {
      // Ends sit at i / 6 and controls at (i + 0.5) / 6, so each control falls midway between two
      // ends. Radii are percentages of the size, at most 50 for an end and 57 for a control.
      shape.ends[i] = centre + Point::Polar(size * random.Between(35, 50) / 100.0, 1.0 * i / kArcs);
      shape.controls[i] = centre + Point::Polar(size * random.Between(25, 57) / 100.0, (i + 0.5) / kArcs);
    }
    shape.color = random.Next() | host::kOpaque;
    shape.other_color = random.Next() | host::kOpaque;
  }
  return shapes;
}

template <Style kStyle>
void WithCurve(benchmark::State& state) {
  // All shapes go into one frame, built before the loop, so an iteration times the decoding and
  // drawing of the finished stream and not its making.
  drawing::VectorStream stream;
  stream.Rule(kStyle == Style::kStroke ? kFrameClosed : kFillWinding).Pen(kPenWidth);
  for (const Shape& shape : Shapes()) {
    drawing::Path path;
    for (int i = 0; i < kArcs; ++i) path.To(shape.ends[i]).Via(shape.controls[i]);
    if (kStyle == Style::kGradient) {
      stream.LinearGradient(135, {{0, shape.color}, {1, shape.other_color}}).Draw(path);
    } else {
      stream.Color(shape.color).Draw(path);
    }
  }
  const test::Bytes frame = stream.Bytes();
  const host::UniqueWorld world = host::World::Make(kFormatBGRA, kWidth, kHeight);
  host::DecompressionSequence sequence(host::NewDescription(kCurveCodecType, kWidth, kHeight, 32).get(),
                                       *world);
  for (auto _ : state) {
    if (sequence.Draw(frame) != ResultOK) return state.SkipWithError("the frame is not drawn");
  }
}

// Cairo has cubics only; these are the same curves.
void Trace(cairo_t* cairo, const Shape& shape) {
  cairo_move_to(cairo, shape.ends[0].x, shape.ends[0].y);
  for (int i = 0; i < kArcs; ++i) {
    // The modulo closes the outline: for i = 5 the arc runs from ends[5] back to ends[0].
    const Point from = shape.ends[i], to = shape.ends[(i + 1) % kArcs];
    // A quadratic equals the cubic whose control points lie two thirds of the way from each end to
    // its control. With ends at 0 and 6 and the control at 3, they are 2 and 4.
    const Point first = from + (shape.controls[i] - from) * (2.0 / 3),
                second = to + (shape.controls[i] - to) * (2.0 / 3);
    cairo_curve_to(cairo, first.x, first.y, second.x, second.y, to.x, to.y);
  }
  // The last arc already ends on ends[0], but without closing, a stroke would have two caps there
  // in place of a join.
  cairo_close_path(cairo);
}

cairo_pattern_t* NewPaint(const Shape& shape, Style style) {
  using host::RedOf, host::GreenOf, host::BlueOf;
  const uint32_t a = shape.color, b = shape.other_color;
  if (style != Style::kGradient)
    return cairo_pattern_create_rgb(RedOf(a) / 255.0, GreenOf(a) / 255.0, BlueOf(a) / 255.0);
  // The gradient runs along the diagonal of the shape's square, the counterpart of the 135 given
  // to the Curve stream.
  const Point start = shape.corner;
  cairo_pattern_t* paint =
      cairo_pattern_create_linear(start.x, start.y, start.x + shape.size, start.y + shape.size);
  cairo_pattern_add_color_stop_rgb(paint, 0, RedOf(a) / 255.0, GreenOf(a) / 255.0, BlueOf(a) / 255.0);
  cairo_pattern_add_color_stop_rgb(paint, 1, RedOf(b) / 255.0, GreenOf(b) / 255.0, BlueOf(b) / 255.0);
  return paint;
}

template <Style kStyle>
void WithCairo(benchmark::State& state) {
  const std::vector<Shape> shapes = Shapes();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cairo = cairo_create(surface);
  cairo_set_line_width(cairo, kPenWidth);
  for (auto _ : state) {
    for (const Shape& shape : shapes) {
      cairo_pattern_t* paint = NewPaint(shape, kStyle);
      cairo_set_source(cairo, paint);
      // The context holds its own reference to the source, so this only gives up ours, and the
      // pattern lives until the next source replaces it.
      cairo_pattern_destroy(paint);
      // The fill or stroke that follows also clears the path, so each shape begins with an empty
      // one.
      Trace(cairo, shape);
      (kStyle == Style::kStroke ? cairo_stroke : cairo_fill)(cairo);
    }
    cairo_surface_flush(surface);
  }
  // A Cairo context keeps its first error and ignores later drawing, so one check after the loop
  // covers all iterations.
  if (cairo_status(cairo) != CAIRO_STATUS_SUCCESS) state.SkipWithError("Cairo does not draw");
  cairo_destroy(cairo);
  cairo_surface_destroy(surface);
}

const Case kFill("curve/fill", 0.5, WithCurve<Style::kFill>, WithCairo<Style::kFill>);
const Case kStroke("curve/stroke", 1, WithCurve<Style::kStroke>, WithCairo<Style::kStroke>);
const Case kGradient("curve/linear-gradient", 1.5, WithCurve<Style::kGradient>, WithCairo<Style::kGradient>);

}  // namespace
}  // namespace ferrolink::bench
