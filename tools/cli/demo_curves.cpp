// The `curves` scene: a lake at dusk as one vector stream, drawn whole and then enlarged by the matrix.
#include <array>
#include <random>

#include "host/imaging/decompression.h"
#include "tools/cli/demo.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::cli {
namespace {

using namespace drawing;

constexpr int kWidth = 1200, kHeight = 675;
// The water line. y grows downward, so the sky has smaller values and the lake larger ones.
constexpr double kShore = 450;
constexpr Point kSun = {742, 338};
constexpr Point kBalloon = {330, 168};
constexpr uint32_t kBlack = 0xFF000000, kNight = 0xFF0D0A24;

// The same landscape on every run.
class Dice {
 public:
  explicit Dice(unsigned seed) : engine_(seed) {}
  double Between(double low, double high) {
    // The engine's numbers are fixed by the C++ standard, while those of
    // `uniform_real_distribution` may differ between libraries. They run from 1 to `max()`, so
    // `high` can come up and `low` is only approached.
    return low + (high - low) * static_cast<double>(engine_()) / std::minstd_rand::max();
  }

 private:
  std::minstd_rand engine_;
};

// Takes an opacity from 0 to 1 and cuts off the fraction: 0.25 becomes 16383. Above 1 the value
// would not fit in 16 bits.
TransferRecord Translucent(double opacity) {
  return UniformTransfer(kCombineBlend, kSpaceRGB, static_cast<uint16_t>(opacity * UINT16_MAX));
}

// Pointed at both ends.
void AddLens(Path& path, Point centre, double half_width, double above, double below) {
  // A quadratic curve between two ends at one level rises only half as far as its control point,
  // hence the doubling: with `above` 11 the control point is 22 up and the curve peaks at 11.
  path.NewContour().To(centre - Point{half_width, 0}).Via(centre - Point{0, 2 * above});
  path.To(centre + Point{half_width, 0}).Via(centre + Point{0, 2 * below});
}

// The gradient darkens toward its centre, and the source matrix turns that darkness into light of a tint.
void PaintGlow(VectorStream& stream, Point centre, double radius, std::array<double, 3> tint) {
  TransferRecord light = UniformTransfer(kCombineScreen);
  // Each channel becomes tint - tint * value. White at the rim gives 0, which a screen blend
  // leaves unseen, and black at the centre gives the full tint.
  for (int i = 0; i < 3; ++i) {
    light.source_matrix.at[i][i] = ToFixed(-tint[i]);
    light.source_matrix.at[4][i] = ToFixed(tint[i]);
  }
  std::vector<Stop> falloff;
  // The light grows with the cube of the way inward. Halfway, at i = 4, the grey is 255 - 31 =
  // 224, so only about an eighth of the tint shows.
  for (int i = 0; i <= 8; ++i)
    falloff.push_back({i / 8.0, kBlack | (255 - 255 * i * i * i / 512) * 0x010101});
  stream.Transfer(light).CircularGradient(centre, radius, falloff);
  stream.Draw(Path().Circle(centre, radius)).NoTransfer();
}

void PaintStars(VectorStream& stream) {
  Dice dice(11);
  stream.Transfer(UniformTransfer(kCombineScreen));
  for (int i = 0; i < 190; ++i) {
    // The power crowds the stars toward the top: a draw of 0.25 gives y = 28.75 where an even
    // spread would give 57.5. Braces evaluate from left to right, which fixes the order of the two
    // draws.
    const Point star = {dice.Between(0, kWidth), 230 * std::pow(dice.Between(0, 1), 1.5)};
    // y stays at or below 230, so the factor stays above 0.04 and the cast never meets a negative
    // number.
    const auto light = static_cast<uint32_t>(dice.Between(70, 230) * (1 - star.y / 240));
    Path path;
    // One star in sixteen has four points, with sides that bend in toward its centre. The others
    // are small discs.
    if (i % 16 == 0) {
      for (int ray = 0; ray < 4; ++ray) path.To(star + Point::Polar(7, ray / 4.0)).Via(star);
    } else {
      path.Circle(star, dice.Between(0.7, 1.3));
    }
    stream.Color(kBlack | light * 0x010101).Draw(path);
  }
  stream.NoTransfer();
}

void PaintClouds(VectorStream& stream) {
  constexpr struct {
    Point centre;
    double half_width, height;
  } kClouds[] = {{{930, 236}, 230, 11}, {{1040, 258}, 190, 8}, {{560, 262}, 150, 7}, {{800, 290}, 170, 6},
                 {{120, 226}, 210, 9},  {{60, 250}, 150, 6},   {{640, 312}, 110, 4}};
  stream.Transfer(Translucent(0.6)).LinearGradient(180, {{0, 0xFFA8508C}, {1, 0xFFFFB98A}});
  for (const auto& cloud : kClouds) {
    Path path;
    AddLens(path, cloud.centre, cloud.half_width, cloud.height, cloud.height / 3);
    stream.Draw(path);
  }
  stream.NoTransfer();
}

void PaintSky(VectorStream& stream) {
  stream.LinearGradient(
      180, {{0, 0xFF0B1140}, {0.28, 0xFF332A78}, {0.52, 0xFF93408C}, {0.72, 0xFFF0686C}, {1, 0xFFFFB46A}});
  stream.Draw(Path().Rectangle(0, 0, kWidth, kShore));
  PaintStars(stream);
  PaintGlow(stream, kSun, 420, {1.1, 0.75, 0.25});
  stream.Color(0xFFFFF4D0).Draw(Path().Circle(kSun, 76));
  PaintClouds(stream);
}

// `height` scales the ridge in pixels. `roughness` is the first swing of a midpoint, as a share of
// that height.
struct Range {
  unsigned seed;
  double height, roughness;
  uint32_t crest, foot, reflection;
};

// Halves each stretch again and again, moving its middle less each time. A valley opens under the sun.
std::vector<Point> Ridge(const Range& range) {
  // The first stretch must be a power of two that divides the number of points, or some heights
  // would stay 0. Here nine anchors stand 16 apart, and steps of 8, 4, 2 and 1 fill in the rest.
  constexpr int kPoints = 128, kFirstStretch = 16;
  Dice dice(range.seed);
  std::vector<double> heights(kPoints + 1);
  for (int i = 0; i <= kPoints; i += kFirstStretch) heights[i] = dice.Between(0.55, 1);
  // The swings add up to less than twice the roughness. With 0.26 the lowest height possible is
  // 0.55 - 0.26 - 0.13 - 0.065 - 0.0325 = 0.0625, so no ridge dips under the shore. A roughness
  // above about 0.29 could.
  double swing = range.roughness;
  for (int step = kFirstStretch / 2; step > 0; step /= 2, swing *= 0.5) {
    for (int i = step; i < kPoints; i += 2 * step) {
      heights[i] = (heights[i - step] + heights[i + step]) / 2 + dice.Between(-swing, swing);
    }
  }
  std::vector<Point> ridge;
  for (int i = 0; i <= kPoints; ++i) {
    const double x = kWidth * i / double{kPoints}, from_sun = (x - kSun.x) / 260;
    // Right at the sun the ridge keeps 1 - 0.68 = 0.32 of its height, and 260 pixels to either
    // side about 0.75.
    ridge.push_back({x, range.height * heights[i] * (1 - 0.68 * std::exp(-from_sun * from_sun))});
  }
  return ridge;
}

// `stretch` is -1 for the mountains, and above 0 for their image in the water.
Path Silhouette(const Range& range, double stretch) {
  // Runs along the shore from right to left, then back over the ridge from left to right, so the
  // outline ends above its starting point. `Ridge` starts from the same seed on each call, which
  // is why a mountain and its reflection match.
  Path path = Path().To({kWidth, kShore}).To({0, kShore});
  for (const Point point : Ridge(range)) path.To({point.x, kShore + stretch * point.y});
  return path;
}

void PaintMountainsAndLake(VectorStream& stream) {
  constexpr Range kRanges[] = {{4021, 205, 0.26, 0xFF6C3C8C, 0xFFF7907C, 0xFF9C5088},
                               {977, 145, 0.26, 0xFF4A3078, 0xFFC4627F, 0xFF6A3C7C},
                               {31337, 88, 0.24, 0xFF30245E, 0xFF6E3C74, 0xFF3E2A64},
                               {8080, 36, 0.2, 0xFF1A163F, 0xFF2C1F50, 0xFF221A48}};
  stream.LinearGradient(180, {{0, 0xFFFFB070}, {0.25, 0xFFD8626E}, {0.6, 0xFF5E3480}, {1, 0xFF16164A}});
  stream.Draw(Path().Rectangle(0, kShore, kWidth, kHeight));
  // From the tallest range to the lowest, each painted over the ones before it.
  for (const Range& range : kRanges) {
    stream.LinearGradient(180, {{0, range.crest}, {1, range.foot}}).Draw(Silhouette(range, -1));
    stream.Transfer(Translucent(0.6)).Color(range.reflection).Draw(Silhouette(range, 0.7)).NoTransfer();
  }
}

void PaintRipples(VectorStream& stream) {
  Dice dice(5150);
  // Gathered into two paths and drawn once each, so that under the winding rule lenses that
  // overlap are lit once and not screened twice.
  Path glitter, swell;
  // Rows lie further apart toward the viewer: the step is 3.2 at a depth of 6 and 11 at 208.
  for (double depth = 6; kShore + depth < kHeight; depth += 3 + depth / 26) {
    // The half puts each lens on the middle of a pixel row, which matters for shapes less than two
    // pixels thick.
    const double y = std::round(kShore + depth) + 0.5, thickness = 0.7 + depth / 130;
    AddLens(glitter, {kSun.x + dice.Between(-1, 1) * (10 + depth / 4), y},
            dice.Between(0.5, 1) * (48 + depth / 5), thickness, thickness);
    for (int i = 0; i < 3; ++i) AddLens(swell, {dice.Between(0, kWidth), y}, dice.Between(20, 90), 0.6, 0.6);
  }
  stream.Transfer(UniformTransfer(kCombineScreen)).Color(0xFF261826).Draw(swell);
  stream.LinearGradient(180, {{0, 0xFFFFF0B8}, {0.45, 0xFFE8903C}, {1, 0xFF502018}})
      .Draw(glitter)
      .NoTransfer();
}

// The cloth between the two seams at a longitude, which is 1 at the rim.
Path Envelope(double longitude) {
  // The sine is that of a globe seen from the side, so equal steps of longitude look narrower
  // toward the rim.
  const double reach = 84 * std::sin(longitude * std::numbers::pi / 2);
  const auto at = [&](double share, double y) { return kBalloon + Point{share * reach, y}; };
  Path path = Path().To(at(0.2, 104)).To(at(-0.2, 104));
  path.Via(at(-0.42, 76)).Via(at(-1, 28)).Via(at(-1, -38)).Via(at(-0.43, -86));
  return path.Via(at(0.43, -86)).Via(at(1, -38)).Via(at(1, 28)).Via(at(0.42, 76));
}

void PaintBalloon(VectorStream& stream) {
  constexpr uint32_t kCloth[] = {0xFF19A7A8, 0xFFFFF1D6, 0xFFF2484E, 0xFFFFC23C};  // From the rim inward.
  Path ropes;
  for (const double side : {-1.0, -0.35, 0.35, 1.0}) {
    ropes.Polygon({kBalloon + Point{16 * side, 102}, kBalloon + Point{9 * side, 128}});
  }
  stream.Rule(kFrameOpen).Pen(1.2).Color(0xFF2A1838).Draw(ropes);
  stream.Rule(kFillWinding).LinearGradient(90, {{0, 0xFF3A2038}, {1, 0xFFB06A3C}});
  stream.Draw(Path().Polygon({kBalloon + Point{-12, 127}, kBalloon + Point{12, 127}, kBalloon + Point{9, 145},
                              kBalloon + Point{-9, 145}}));

  // Longitudes 1, 5/7, 3/7 and 1/7 reach about 84, 76, 52 and 19 pixels. Each envelope covers the
  // middle of the one before, which leaves seven strips of cloth, so the widest must come first.
  for (int i = 0; i < 4; ++i) stream.Color(kCloth[i]).Draw(Envelope(1 - 2 * i / 7.0));
  stream.Transfer(UniformTransfer(kCombineMultiply));
  // Centred to the right of the balloon, on the side of the sun. The multiply blend leaves that
  // side nearly as it is and darkens the far one.
  stream.CircularGradient(kBalloon + Point{42, 12}, 150,
                          {{0, 0xFF40387C}, {0.5, 0xFFD0A8C0}, {1, 0xFFFFFFF4}});
  stream.Draw(Envelope(1));
  // `PaintGlow` sets a transfer of its own and ends with `NoTransfer`, which also ends the
  // multiply above.
  PaintGlow(stream, kBalloon + Point{0, 108}, 30, {1.2, 1.05, 0.6});
}

void PaintBirds(VectorStream& stream) {
  constexpr struct {
    Point at;
    double size, lift;
  } kBirds[] = {{{880, 172}, 17, 0.5},
                {{926, 150}, 13, 0.1},
                {{842, 200}, 12, 0.7},
                {{958, 184}, 10, 0.4},
                {{992, 162}, 8, 0.6}};
  stream.Rule(kFrameOpen).Color(0xFF1C1440);
  for (const auto& [at, size, lift] : kBirds) {
    Path wings =
        Path().To(at + Point{-1, -lift} * size).Via(at + Point{-0.35, -0.5 - lift / 2} * size).To(at);
    wings.Via(at + Point{0.35, -0.6 - lift / 2} * size).To(at + Point{1, -0.15 - lift} * size);
    stream.Pen(0.8 + size / 12, kJoinRound).Draw(wings);
  }
}

// Heights are measured from the keel. A `stretch` of -1 puts the boat upright, and a positive one
// hangs its image below, flattened when under 1. The frame rule is still set on return.
void PaintBoat(VectorStream& stream, Point keel, double stretch) {
  const auto at = [&](double x, double height) { return keel + Point{x, stretch * height}; };
  stream.Rule(kFillWinding).LinearGradient(90, {{0, 0xFFC0709C}, {1, 0xFFFFE6BC}});
  stream.Draw(Path().To(at(-2, 112)).Via(at(-38, 70)).To(at(-46, 19)).Via(at(-22, 22)).To(at(-2, 17)));
  stream.Draw(
      Path().To(at(3, 100)).Via(at(38, 62)).To(at(44, 16)).Via(at(22, 22)).To(at(6, 17)).Via(at(14, 56)));
  stream.Color(kNight).Draw(
      Path().To(at(-50, 12)).Via(at(0, 8)).To(at(54, 15)).Via(at(44, 0)).To(at(30, 0)).To(at(-42, 0)));
  stream.Rule(kFrameOpen).Pen(2).Draw(Path().Polygon({at(0, 8), at(0, 118)}));
}

void AddPine(Path& path, Point foot, double height, Dice& dice) {
  constexpr int kTiers = 11;
  for (int tier = 0; tier < kTiers; ++tier) {
    const Point top = foot - Point{0, height * (1 - 0.075 * tier)};
    // Even the shortest drop, 0.9 * 0.11 = 0.099 of the height, exceeds the 0.075 between tiers,
    // so each tier overlaps the next and no gap shows.
    const double reach = height * (0.03 + 0.017 * tier), drop = height * (0.11 + 0.006 * tier);
    const Point right = top + Point{reach * dice.Between(0.85, 1.15), drop * dice.Between(0.9, 1.1)};
    const Point left = top + Point{-reach * dice.Between(0.85, 1.15), drop * dice.Between(0.9, 1.1)};
    path.NewContour().To(top).Via(top + Point{reach * 0.25, drop * 0.7}).To(right);
    path.Via(top + Point{0, drop * 0.95}).To(left).Via(top + Point{-reach * 0.25, drop * 0.7});
  }
  // The trunk goes 30 pixels below the foot, so that it is rooted in the land and does not end on
  // its edge.
  path.Rectangle(foot.x - height / 70, foot.y - height / 3, foot.x + height / 70, foot.y + 30);
}

void PaintNearShore(VectorStream& stream) {
  Dice dice(2718);
  Path land =
      Path().To({0, 588}).Via({130, 580}).Via({260, 640}).Via({380, 654}).To({450, kHeight}).To({0, kHeight});
  for (const auto& [x, height] : {std::pair(28, 330), {104, 250}, {168, 176}, {222, 112}}) {
    AddPine(land, {1.0 * x, 590 + x * x / 1500.0}, height, dice);
  }
  stream.Rule(kFillWinding).Color(kNight).Draw(land);

  Path stalks, heads, blades;
  for (int i = 0; i < 46; ++i) {
    // The power crowds the reeds toward the right edge. Feet lie between x = 960 and 1210, so the
    // height below stays positive, from at most 46 pixels on the left to 211 on the right.
    const Point foot = {kWidth + 10 - 250 * std::pow(dice.Between(0, 1), 1.4), kHeight + 2};
    const double height = dice.Between(0.45, 1) * (foot.x - 890) * 0.66,
                 lean = dice.Between(-0.4, 0.12) * height;
    // Four in five are filled blades. The fifth is a stalk that is stroked, with a head.
    if (i % 5 != 0) {
      const Point bend = foot + Point{lean * 0.1, -0.7 * height},
                  tip = foot + Point{lean * 1.3, -0.9 * height};
      blades.NewContour().To(foot).Via(bend).To(tip).Via(bend + Point{5, 0}).To(foot + Point{6, 0});
      continue;
    }
    const Point bend = foot + Point{0, -0.6 * height}, tip = foot + Point{lean * 0.6, -1.15 * height};
    // The stalk runs on past the tip by 0.12 of its last stretch, so a spike shows above the head,
    // which covers 0.22 back from the tip.
    stalks.NewContour().To(foot).Via(bend).To(tip).To(tip + (tip - bend) * 0.12);
    heads.Polygon({tip, tip + (bend - tip) * 0.22});
  }
  // The blades need the fill rule that is still set from the land, so they are drawn before the
  // rule changes.
  stream.Draw(blades).Rule(kFrameOpen).Pen(2).Draw(stalks);
  stream.Rule(kFrameClosed).Pen(7, kJoinRound).Draw(heads);
}

std::vector<uint8_t> LakeAtDusk() {
  constexpr Point kKeel = {560, 566};
  VectorStream stream;
  // The stream keeps its rule, colour, pen and transfer from one painter to the next. The sky, the
  // lake and the ripples set no rule and depend on this one.
  stream.Rule(kFillWinding);
  PaintSky(stream);
  PaintMountainsAndLake(stream);
  PaintRipples(stream);
  PaintBalloon(stream);
  PaintBirds(stream);
  // The faint image goes first, so that the hull painted next lies over it.
  PaintBoat(stream.Transfer(Translucent(0.25)), kKeel, 0.6);
  PaintBoat(stream.NoTransfer(), kKeel, -1);
  PaintNearShore(stream);
  return stream.Bytes();
}

Matrix3x3 CloseUp(Point centre, double scale) {
  // Moves `centre` to the middle of the frame after scaling. For (390, 200) at 2.5 the shift is
  // 600 - 975 = -375 across and 337.5 - 500 = -162.5 down.
  const FixedXY shift = (Point{kWidth, kHeight} * 0.5 - centre * scale).Fixed();
  return {.a = ToFixed(scale), .d = ToFixed(scale), .tx = shift.x, .ty = shift.y, .w = kFractOne};
}

}  // namespace

void PlayCurves(Reel& reel) {
  const host::UniqueWorld world = host::World::Make(kFormatBGRA, kWidth, kHeight);
  const host::UniqueDescription description = host::NewDescription(kCurveCodecType, kWidth, kHeight, 32);
  reel.Check(world && description ? ResultOK : ErrOutOfMemory);
  const std::vector<uint8_t> frame = LakeAtDusk();
  host::DecompressionSequence sequence(description.get(), *world);
  // Both pictures come from the same bytes and only the matrix differs, so the curves themselves
  // are enlarged, not pixels. The number of matrices must match the two pictures that the scene
  // table announces.
  for (const Matrix3x3& matrix : {kIdentityMatrix, CloseUp(kBalloon + Point{60, 32}, 2.5)}) {
    sequence.SetMatrix(matrix);
    reel.Check(sequence.Draw(frame));
    reel.Add(*world);
  }
}

}  // namespace ferrolink::cli
