// Which pixels fills and strokes cover, against what geometry alone says.
#include <functional>

#include "tests/codecs/curve/canvas.h"

namespace ferrolink::curve {
namespace {

constexpr int kSide = 48;

// A closed contour of lines and quadratics, and the same as a fine polygon.
struct Figure {
  Path path;
  std::vector<Point> polygon;

  static Figure Random(test::Random& random, int segments, int lowest, int highest) {
    const auto point = [&] {
      return Point{random.Between(lowest * 16, highest * 16) / 16.0,
                   random.Between(lowest * 16, highest * 16) / 16.0};
    };
    Figure figure;
    const Point start = point();
    Point from = start;
    for (int i = 0; i < segments; ++i) {
      const Point to = i + 1 < segments ? point() : start, control = point();
      const int steps = random.Below(3) > 0 ? 48 : 1;
      figure.path.To(from);
      if (steps > 1) figure.path.Via(control);
      for (int step = 0; step < steps; ++step) {
        const double t = 1.0 * step / steps;
        figure.polygon.push_back(from * ((1 - t) * (1 - t)) + control * (2 * t * (1 - t)) + to * (t * t));
      }
      from = to;
    }
    figure.polygon.push_back(start);
    return figure;
  }

  int Winding(Point p) const {
    int winding = 0;
    for (size_t i = 1; i < polygon.size(); ++i) {
      const Point a = polygon[i - 1], b = polygon[i];
      if ((a.y < p.y) == (b.y < p.y) || a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) > p.x) continue;
      winding += a.y < b.y ? 1 : -1;
    }
    return winding;
  }

  double Distance(Point p) const {
    double least = INFINITY;
    for (size_t i = 1; i < polygon.size(); ++i) {
      const Point along = polygon[i] - polygon[i - 1], to = p - polygon[i - 1];
      const double square = along.x * along.x + along.y * along.y;
      const Point away =
          to - along * (square > 0 ? std::clamp((to.x * along.x + to.y * along.y) / square, 0.0, 1.0) : 0);
      least = std::min(least, away.x * away.x + away.y * away.y);
    }
    return std::sqrt(least);
  }
};

// `verdict` takes a pixel's centre and whether it is painted.
int WrongPixels(const host::World& world, const std::function<bool(Point, bool)>& verdict) {
  int wrong = 0;
  for (int y = 0; y < world.Bounds().bottom; ++y) {
    for (int x = 0; x < world.Bounds().right; ++x)
      wrong += !verdict({x + 0.5, y + 0.5}, Green(world, x, y) != 0);
  }
  return wrong;
}

Matrix3x3 Affine(double a, double b, double c, double d, double tx, double ty) {
  return {ToFixed(a), ToFixed(b), 0, ToFixed(c), ToFixed(d), 0, ToFixed(tx), ToFixed(ty), kFractOne};
}

double CoveredArea(const host::World& world) {
  double area = 0;
  for (int y = 0; y < world.Bounds().bottom; ++y) {
    for (const int green : Greens(world, y)) area += green / 255.0;
  }
  return area;
}

TEST(CurveFill, CoversThePixelCentresInsideByEachRule) {
  const Path overlap = Path().Rectangle(1, 0, 3, 2).Rectangle(2, 1, 4, 3);
  const struct {
    FillRule rule;
    Path path;
    const char* sketch;
  } kCases[] = {
      {kFillEvenOdd, Path().Rectangle(0, 0, 2, 2), "##... ##... ....."},
      {kFillEvenOdd, Path().Rectangle(0.5, 0.5, 2.5, 2.5), "..... .##.. .##.."},
      {kFillEvenOdd, Path().To({0, 0}).Via({9, 3}).NewContour(), "..... ..... ....."},
      {kFillEvenOdd, Path().Rectangle(-32768, -32768, 32767, 2), "##### ##### ....."},
      {kFillEvenOdd, overlap, ".##.. .#.#. ..##."},
      {kFillWinding, overlap, ".##.. .###. ..##."},
      {kFillWinding, Path().Rectangle(1, 0, 3, 2).Rectangle(4, 1, 2, 3), ".##.. .#.#. ..##."},
      {kFillInverseEvenOdd, overlap, "...#. ..#.. .#..."},
      {kFillInverseWinding, overlap, "...#. ..... .#..."},
      {kFillInverseWinding, Path().Rectangle(1, 0, 2, 1).Rectangle(3, 2, 9, 9), "..### .#### .##.."},
      {kFillInverseWinding, Path(), "..... ..... ....."},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(Sketch(*Drawn(Hard().Rule(each.rule).Draw(each.path), 5, 3)), each.sketch) << &each - kCases;
  }
  const VectorStream inverse = Hard().Rule(kFillInverseEvenOdd).Draw(overlap);
  EXPECT_EQ(Sketch(*Drawn(inverse, 5, 3, {.matrix = Affine(1, 0, 0, 1, 1, 0)})), "....# ...#. ..#..");
  // Anti-aliasing leaves sides on whole pixels as they are, the box's own included.
  const VectorStream soft =
      Soft().Rule(kFillInverseWinding).Draw(Path().Rectangle(1, 0, 2, 1).Rectangle(3, 2, 4, 3));
  EXPECT_EQ(Sketch(*Drawn(soft, 6, 3)), "..##.. .###.. .##...");
}

TEST(CurveFill, FollowsTheWindingNumberUnderEveryAffineMatrix) {
  const Matrix3x3 kMatrices[] = {
      kIdentityMatrix,
      Affine(1, 0, 0, 1, -3.25, -7.5),
      Affine(1.5, 0, 0, 0.75, -9, 0),
      Affine(-1, 0, 0, 1, 48, 0),
      Affine(1.5, 0.5, -0.5, 1.5, -4, -20),
      Affine(3000, 0, 0, 3000, -30000, -30000),  // Most of the path is beyond all coordinates.
  };
  test::Random random;
  for (int round = 0; round < 36; ++round) {
    const Matrix3x3& m = kMatrices[round % std::size(kMatrices)];
    const FillRule rule = round / 6 % 2 ? kFillWinding : kFillEvenOdd;
    Figure figure = Figure::Random(random, 7, -10, 58);
    figure.path.To(figure.polygon[0]);
    for (Point& p : figure.polygon)
      p = Point{p.x * m.a + p.y * m.c + m.tx, p.x * m.b + p.y * m.d + m.ty} * 0x1p-16;
    const auto world = Drawn(Hard().Rule(rule).Draw(figure.path), kSide, kSide, {.matrix = m});
    const auto verdict = [&](Point p, bool painted) {
      return painted == ((figure.Winding(p) & (rule == kFillWinding ? -1 : 1)) != 0) ||
             figure.Distance(p) < 0.35;
    };
    EXPECT_EQ(WrongPixels(*world, verdict), 0) << round;
  }
}

TEST(CurveFill, KeepsItsEdgesInPerspectiveAndWhenTheyAreVast) {
  // x and y over 1 + y / 32: the square becomes a trapezium with the side x = 32 - y, down to y = 16.
  Matrix3x3 perspective = kIdentityMatrix;
  perspective.v = kFractOne / 32;
  const auto trapezium =
      Drawn(Hard().Draw(Path().Rectangle(0, 0, 32.25, 32)), kSide, kSide, {.matrix = perspective});
  EXPECT_EQ(
      WrongPixels(*trapezium, [](Point p, bool painted) { return painted == (p.y < 16 && p.x <= 32 - p.y); }),
      0);

  // The parabola y = 10 + x^2 / 100, three million pixels wide.
  const Path bowl = Path().To({-15, 22510}).Via({0, -22490}).To({15, 22510});
  const auto vast = Drawn(Hard().Draw(bowl), kSide, kSide, {.matrix = Affine(100, 0, 0, 1, 0, 0)});
  const auto below = [](Point p, bool painted) {
    const double depth = p.y - 10 - p.x * p.x / 100;
    return painted == (depth > 0) || std::abs(depth) < 0.35;
  };
  EXPECT_EQ(WrongPixels(*vast, below), 0);
}

TEST(CurveFill, ADiscHasItsArea) {
  const Path disc = Path().Circle({110.3, 109.6}, 100);
  for (VectorStream stream : {Hard(), Soft()}) {
    EXPECT_NEAR(CoveredArea(*Drawn(stream.Draw(disc), 220, 220)) / (std::numbers::pi * 100 * 100), 1, 0.01);
  }
}

TEST(CurveFill, AntiAliasingRampsTheEndsOfSpans) {
  using Row = std::vector<int>;
  const auto row = [](const Path& path, int y) { return Greens(*Drawn(Soft().Draw(path), 12, 3), y); };
  // Upright sides: a pixel gets the share of it that lies inside, as a weight of 256, at the picture's left
  // side too, and where both sides cross one pixel.
  for (const auto& [left, right] :
       {std::pair(2.0, 5.25), {0.25, 12.0}, {2.5, 8.0}, {2.75, 4.25}, {2.25, 2.75}, {6.0, 6.5}}) {
    Row expected;
    for (int x = 0; x < 12; ++x) {
      const double share = std::clamp(std::min(right, x + 1.0) - std::max(left, 1.0 * x), 0.0, 1.0);
      expected.push_back(255 * static_cast<int>(std::lround(256 * share)) >> 8);
    }
    EXPECT_EQ(row(Path().Rectangle(left, 0, right, 3), 1), expected) << left << " to " << right;
  }
  EXPECT_EQ(row(Path().Rectangle(-1, 0, 5, 3).Rectangle(5, 0, 13, 3), 0), Row(12, 255));
  // Slopes of 4 give ramps of two pixels and the crossed pixel; a coverage of a quarter is raised by a half.
  EXPECT_EQ(row(Path().Polygon({{10.75, 0}, {20, 0}, {20, 3}, {-1.25, 3}}), 1),
            (Row{0, 0, 63, 127, 191, 255, 255, 255, 255, 255, 255, 255}));
  EXPECT_EQ(row(Path().Polygon({{-9, 0}, {-1.75, 0}, {10.25, 3}, {-9, 3}}), 1),
            (Row{255, 255, 255, 255, 191, 127, 63, 0, 0, 0, 0, 0}));
  // The top edge is all but level, and its ramp must not run on beyond the corner.
  const Row corner = row(Path().Polygon({{5, 0.51}, {11, 0.4}, {11, 3}, {5, 3}}), 0);
  EXPECT_EQ(Row(corner.begin(), corner.begin() + 5), Row(5, 0));
  // Any value but 0 turns it on: a quarter of the pixel is covered.
  for (const auto& [value, half] : {std::pair(0, 0), {1, 63}, {0x100, 63}}) {
    const VectorStream stream =
        VectorStream().Words(kAntiAliasingAtom, {value}).Color(kWhite).Draw(Path().Rectangle(0, 0, 1.25, 1));
    EXPECT_EQ(Green(*Drawn(stream, 3, 1), 1, 0), half) << value;
  }
}

TEST(CurveFill, AClippedDrawingIsPartOfTheWholeOne) {
  // The tops are even, because a gradient's dither counts rows from the world's top.
  constexpr Rect16 kBand = {12, 0, 31, kSide}, kWindow = {12, 9, 31, 37};
  test::Random random(7);
  for (int round = 0; round < 42; ++round) {
    // Only a clip's sides cut ramps short.
    const bool soft = round % 2;
    const Rect16 clip = soft ? kBand : kWindow;
    VectorStream stream = soft ? Soft() : Hard();
    if (round % 3 == 1) stream.LinearGradient(round * 9, {{0, 0xFF204060}, {0.4, kWhite}, {1, 0xFFC08040}});
    if (round % 3 == 2) stream.CircularGradient({20, 20}, 25, {{0, 0xFF204060}, {1, kWhite}});
    stream.Pen(3).Rule(static_cast<FillRule>(round % 7)).Draw(Figure::Random(random, 6, -20, 68).path);

    const auto whole = Drawn(stream, kSide, kSide),
               masked = Drawn(stream, kSide, kSide, {.mask = host::Region(clip)});
    const auto part = host::World::Make(kFormatBGRA, clip);
    ASSERT_EQ(DrawInto(*part, stream.Bytes()), ResultOK);
    for (int i = 0; i < kSide * kSide; ++i) {
      const int x = i % kSide, y = i / kSide;
      const bool inside = host::Region(clip).Contains(x, y);
      ASSERT_EQ(masked->View().At(x, y), inside ? whole->View().At(x, y) : 0)
          << round << ": " << x << ", " << y;
      ASSERT_TRUE(!inside || part->View().At(x, y) == whole->View().At(x, y))
          << round << ": " << x << ", " << y;
    }
  }
}

TEST(CurveFill, APathWithMoreEdgesThanItsWorkspaceLosesNone) {
  // 40 bars with sides of 30,000 pixels, each of which takes many edges.
  Path bars;
  for (int i = 0; i < 40; ++i) bars.Rectangle(2 * i, 0, 2 * i + 1, 30);
  const auto world = Drawn(Hard().Draw(bars), 80, 8000, {.matrix = Affine(1, 0, 0, 1000, 0, 0)});
  std::vector<int> expected(80);
  for (int x = 0; x < 80; x += 2) expected[x] = 255;
  for (const int y : {0, 3000, 7999}) EXPECT_EQ(Greens(*world, y), expected) << y;
}

TEST(CurveStroke, HasSquareEndsAndMitredCorners) {
  const Path square = Path().Rectangle(1, 1, 5, 5), line = Path().Polygon({{1, 2}, {4, 2}});
  const struct {
    VectorStream stream;
    const char* sketch;
  } kCases[] = {
      {Hard().Rule(kFrameClosed).Pen(2).Draw(square), "###### ###### ##..## ##..## ###### ######"},
      {Hard().Rule(kFrameClosed).Pen(2).Draw(Path(square).To({1, 1})),
       "###### ###### ##..## ##..## ###### ######"},
      {Hard().Rule(kFrameOpen).Pen(2).Draw(square), ".##### .##### ....## ....## .##### .#####"},
      {Hard().Rule(kFrameDefault).Pen(2).Words(kCapStyleAtom, {1}).Draw(line),
       "...... .###.. .###.. ...... ...... ......"},
      {Hard().Rule(kFrameClosed).Pen(4, kJoinMiter, 0.1).Draw(Path().Rectangle(2, 2, 4, 4)),
       ".####. ###### ###### ###### ###### .####."},
      {Hard().Rule(kFrameOpen).Pen(2).Draw(Path().To({3, 3}).NewContour().To({2, 2}).To({2, 2})),
       "...... ...... ...... ...... ...... ......"},
  };
  for (const auto& each : kCases) EXPECT_EQ(Sketch(*Drawn(each.stream, 6, 6)), each.sketch) << &each - kCases;

  // A hairpin's tip would lie 40 pixels on. The limit cuts it off at two pen widths.
  const Path hairpin = Path().Polygon({{-80, 0.5}, {4, 4.5}, {-80, 8.5}});
  const auto world = Drawn(Hard().Rule(kFrameOpen).Pen(4, kJoinMiter, 2).Draw(hairpin), kSide, 9);
  EXPECT_EQ(Green(*world, 11, 4), 255);
  EXPECT_EQ(Green(*world, 12, 4), 0);
}

TEST(CurveStroke, WithRoundJoinsCoversWhatLiesWithinHalfThePen) {
  test::Random random(3);
  for (int round = 0; round < 30; ++round) {
    // Every third figure is smaller than its pen.
    const double half_pen = round % 3 ? 1 + round / 8.0 : 14;
    Figure figure = round % 3 ? Figure::Random(random, 4, 2, 46) : Figure::Random(random, 3, 19, 29);
    const auto world =
        Drawn(Hard().Rule(kFrameClosed).Pen(2 * half_pen, kJoinRound).Draw(figure.path), kSide, kSide);
    const auto verdict = [&](Point p, bool painted) {
      const double beyond = figure.Distance(p) - half_pen;
      return painted == (beyond < 0) || std::abs(beyond) < 0.3 + half_pen / 14;
    };
    EXPECT_EQ(WrongPixels(*world, verdict), 0) << round;
  }
  for (const Path& small : {Path().Circle({24, 24}, 5), Path().Rectangle(19, 19, 29, 29)}) {
    EXPECT_EQ(Green(*Drawn(Hard().Rule(kFrameClosed).Pen(16).Draw(small), kSide, kSide), 24, 24), 255);
  }
}

// A crack far thinner than a pixel would show, as the ramps on its two sides.
TEST(CurveStroke, HasNoPinholesInTightBends) {
  test::Random random(5);
  for (int round = 0; round < 60; ++round) {
    const Figure figure = Figure::Random(random, 2, -10, 58);
    const double half_pen = 3 + round % 9;
    const auto world =
        Drawn(Soft().Rule(kFrameClosed).Pen(2 * half_pen, kJoinRound).Draw(figure.path), kSide, kSide);
    const auto verdict = [&](Point p, bool) {
      return Green(*world, static_cast<int>(p.x), static_cast<int>(p.y)) == 255 ||
             figure.Distance(p) > half_pen - 2;
    };
    EXPECT_EQ(WrongPixels(*world, verdict), 0) << round;
  }
}

// With anti-aliasing a gap of up to an eighth of a pixel between two spans is closed; without it the pixel
// whose centre lies in the gap stays empty.
TEST(CurveScanConversion, OnlySoftEdgesCloseAGapOfAnEighth) {
  const Path gap = Path().Rectangle(0, 0, 2.4375, 1).Rectangle(2.5625, 0, 5, 1);
  EXPECT_EQ(Sketch(*Drawn(Soft().Draw(gap), 5, 1)), "#####");
  EXPECT_EQ(Sketch(*Drawn(Hard().Draw(gap), 5, 1)), "##.##");
}

}  // namespace
}  // namespace ferrolink::curve
