// What is written into covered pixels: formats, gradients and transfers.
#include "codecs/curve/color_spaces.h"
#include "tests/codecs/curve/canvas.h"
#include "tests/support/host.h"

namespace ferrolink::curve {
namespace {

using Row = std::vector<int>;

const std::vector<Stop> kBlackToWhite = {{0, 0xFF000000}, {1, kWhite}};

Bytes FirstRow(const host::World& world, size_t count) {
  return {world.Row(0).begin(), world.Row(0).begin() + count};
}

// Without the dither of 32-bit gradients, which depends on the row alone.
int Level(const host::World& world, int x, int y) { return Green(world, x, y) - (y % 2 ? -2 : 1); }

uint32_t Transferred(const TransferRecord& record, uint32_t source, uint32_t destination,
                     PixelFormat format = kFormatBGRA) {
  const Path all = Path().Rectangle(0, 0, 1, 1);
  const auto stream = Hard().Color(destination).Draw(all).Transfer(record).Color(source).Draw(all);
  return Drawn(stream, 1, 1, {}, format)->View().At(0, 0);
}

TEST(CurvePaint, EveryFormatGetsItsOwnBytes) {
  // Pixel 0 is left alone, pixel 1 is the colour, pixel 2 is half of it.
  const VectorStream stream = VectorStream().Color(0x80F84810).Draw(Path().Rectangle(1, 0, 2.5, 1));
  const std::pair<PixelFormat, Bytes> kCases[] = {
      {kFormatARGB, {0, 0, 0, 0, 0x80, 0xF8, 0x48, 0x10, 0x40, 0x7C, 0x24, 0x08}},
      {kFormatBGRA, {0, 0, 0, 0, 0x10, 0x48, 0xF8, 0x80, 0x08, 0x24, 0x7C, 0x40}},
      {kFormatABGR, {0, 0, 0, 0, 0x80, 0x10, 0x48, 0xF8, 0x40, 0x08, 0x24, 0x7C}},
      {kFormatRGBA, {0, 0, 0, 0, 0xF8, 0x48, 0x10, 0x80, 0x7C, 0x24, 0x08, 0x40}},
      {kFormatB555, {0, 0, 0xFD, 0x22, 0x3C, 0x81}},
      {kFormatL555, {0, 0, 0x22, 0xFD, 0x81, 0x3C}},
      {kFormatL565, {0, 0, 0x62, 0xFA, 0x01, 0x79}},
  };
  for (const auto& [format, bytes] : kCases) {
    EXPECT_EQ(FirstRow(*Drawn(stream, 3, 1, {}, format), bytes.size()), bytes) << std::hex << format;
  }
}

// A colour's channels have 16 bits, of which a pixel takes the high byte, alpha included.
TEST(CurvePaint, PixelsTakeTheHighByteOfEachChannel) {
  const VectorStream stream =
      Hard().Words(kColorAtom, {0x12FFF8F7, 0x48471011}).Draw(Path().Rectangle(0, 0, 1, 1));
  EXPECT_EQ(FirstRow(*Drawn(stream, 1, 1), 4), (Bytes{0x10, 0x48, 0xF8, 0x12}));
}

TEST(CurvePaint, EightBitPixelsBlendAndShadeThroughTheInverseTable) {
  const auto world = host::World::Make(kFormatIndexed8, 64, 2, host::StandardColors(kGreyDepthOffset + 8));
  VectorStream stream = Soft().Draw(Path().Rectangle(1.5, 0, 5, 1));
  stream.LinearGradient(90, kBlackToWhite).Draw(Path().Rectangle(0, 1, 64, 2));
  ASSERT_EQ(DrawInto(*world, stream.Bytes()), ResultOK);
  EXPECT_NEAR(Green(*world, 1, 0), 127, 8);
  EXPECT_EQ(Sketch(*world).substr(0, 8), ".+###...");
  for (int x = 0; x < 64; ++x) EXPECT_NEAR(Green(*world, x, 1), 4 * (x + 1), 12) << x;
}

// Coverages whose low byte rounds up, so that a weight one level off shows. Each pixel of a 32-bit ramp is
// (under x (256 - w) + over x w) / 256 a byte, with w = (coverage + 128) / 256; an 8-bit one takes the index
// that the inverse table holds for the blend of the two colours' 16-bit channels by w = 255 x coverage /
// 65536 rounded.
TEST(CurvePaint, EdgePixelsBlendByTheirWeights) {
  constexpr double kInto = 0x3F40 / 65536.0, kOut = 0x60C0 / 65536.0, kShift = 0x140 / 65536.0;
  constexpr uint32_t kUnder = 0x80204060, kOver = 0xFFF0B010;
  const auto blend = [](int weight) {
    uint32_t color = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t under = kUnder >> shift & 0xFF, over = kOver >> shift & 0xFF;
      color |= (under * (256 - weight) + over * weight) >> 8 << shift;
    }
    return color;
  };
  const struct {
    const char* what;
    Path path;
    int first;
    std::vector<int> weights;  // From `first` on; 256 for the colour itself, 0 for what was there.
  } cases[] = {
      // Coverages 0xC0C0 and 0x60C0.
      {"upright sides",
       Path().Rectangle(2 + kInto, 0, 8 + kOut, 3),
       1,
       {0, 193, 256, 256, 256, 256, 256, 97, 0}},
      // A slope of 4 crosses pixel 4 at 4.75 + 0x140, covering 0x4000 - 0x140, raised to 0xBEC0 by the ramp
      // of
      // two pixels before it, which rise in steps of 0xBEC0 / 3 = 0x3F95.
      {"a left ramp",
       Path().Polygon({{10.75 + kShift, 0}, {20, 0}, {20, 3}, {-1.25 + kShift, 3}}),
       1,
       {0, 64, 127, 191, 256, 256}},
      // The same at the right, from pixel 7 on, falling over three pixels.
      // 1 - 0.748046875 = 0x4080, whose weight rounds up to 65.
      {"a coverage halfway between two weights",
       Path().Rectangle(2.748046875, 0, 6, 3),
       1,
       {0, 65, 256, 256, 256, 0}},
      {"a right ramp",
       Path().Polygon({{-1, 0}, {1.25 - kShift, 0}, {13.25 - kShift, 3}, {-1, 3}}),
       5,
       {256, 256, 191, 127, 64, 0}},
  };
  for (const auto& c : cases) {
    const auto stream = Hard().Color(kUnder).Draw(Path().Rectangle(0, 0, 12, 3));
    const auto world = Drawn(VectorStream(stream).AntiAliasing(true).Color(kOver).Draw(c.path), 12, 3);
    for (size_t i = 0; i < c.weights.size(); ++i) {
      const int x = c.first + static_cast<int>(i);
      EXPECT_EQ(world->View().At(x, 1), blend(c.weights[i])) << c.what << " at " << x;
    }
  }

  // Grey 0x40 under grey 0xC0: coverage 0xC0C0 has weight 192 and a red channel of 41055, 0x60C0 has 96
  // and 28719. Both lie just above a cell boundary, where a weight one lower falls into the next cell down.
  // Black over white by 0xC000, or 191, leaves 65535 x 64 / 256 = 16383, just below one: had white been
  // weighed by 65 there, it would be in the next cell up.
  const auto world = host::World::Make(kFormatIndexed8, 12, 2, host::StandardColors(kGreyDepthOffset + 8));
  const VectorStream greys = Hard()
                                 .Color(0xFF404040)
                                 .Draw(Path().Rectangle(0, 0, 12, 1))
                                 .Color(kWhite)
                                 .Draw(Path().Rectangle(0, 1, 12, 2))
                                 .AntiAliasing(true)
                                 .Color(0xFFC0C0C0)
                                 .Draw(Path().Rectangle(2 + kInto, 0, 8 + kOut, 1));
  ASSERT_EQ(
      DrawInto(*world, VectorStream(greys).Color(0xFF000000).Draw(Path().Rectangle(2.25, 1, 12, 2)).Bytes()),
      ResultOK);
  const host::WorldScope scope(*world);
  ColorLookupHandle inverse = nullptr;
  ASSERT_EQ(host::BuildColorLookup(nullptr, 0, &inverse, 0, nullptr), ResultOK);
  const auto cell = [&](int channel) {
    return (*inverse)->Entries()[(channel >> 11) * 2048 + (channel >> 11) * 64 + (channel >> 12) * 4];
  };
  EXPECT_EQ(world->Row(0)[1], 0x40);
  EXPECT_EQ(world->Row(0)[2], cell(41055));
  EXPECT_EQ(world->Row(0)[3], 0xC0);
  EXPECT_EQ(world->Row(0)[8], cell(28719));
  EXPECT_NE(cell(41055), cell(40927));  // What a weight of 191 would give.
  EXPECT_NE(cell(28719), cell(28591));  // And one of 95.
  EXPECT_EQ(world->Row(1)[2], cell(16383));
  EXPECT_NE(cell(16383), cell(16639));
  host::DestroyColorLookup(inverse);
}

// Index 0 is a colour like any other: here white, under a black edge of weight 192.
TEST(CurvePaint, AnEightBitBlendReadsIndexZeroOfTheDeviceTable) {
  constexpr double kInto = 0x3F40 / 65536.0;
  host::Colors colors = host::StandardColors(8);
  std::swap(colors[0], colors[215]);  // White first, black at the end of the cube.
  const auto world = host::World::Make(kFormatIndexed8, 6, 1, colors);
  const VectorStream stream = Hard()
                                  .Draw(Path().Rectangle(0, 0, 6, 1))
                                  .AntiAliasing(true)
                                  .Color(0xFF000000)
                                  .Draw(Path().Rectangle(2 + kInto, 0, 6, 1));
  ASSERT_EQ(DrawInto(*world, stream.Bytes()), ResultOK);
  const host::WorldScope scope(*world);
  ColorLookupHandle inverse = nullptr;
  ASSERT_EQ(host::BuildColorLookup(nullptr, 0, &inverse, 0, nullptr), ResultOK);
  const auto grey = [&](int channel) {
    return (*inverse)->Entries()[(channel >> 11) * 2048 + (channel >> 11) * 64 + (channel >> 12) * 4];
  };
  const int blended = 65535 * (255 - 192) >> 8;  // 16127.
  EXPECT_EQ(FirstRow(*world, 6), (Bytes{0, 0, grey(blended), 215, 215, 215}));
  EXPECT_NE(grey(blended), grey(0));
  host::DestroyColorLookup(inverse);
}

// A caller prepares the workspace of its own record, whose first word is its capacity in entries.
TEST(CurvePaint, AWorkspaceHasRoomForThePathsPointsAndIsKeptWhileLargeEnough) {
  const host::UniqueInstance codec = test::Open(kImageDecompressorType, kCurveCodecType);
  const auto points = [](int count) {
    Path path;
    for (int i = 0; i < count; ++i) path.To({static_cast<double>(i), static_cast<double>(i % 2)});
    return path.Bytes();
  };
  const struct {
    int points;
    FillRule rule;
    uint32_t entries;
  } cases[] = {{3, kFrameClosed, 1280},
               {80, kFrameClosed, 1280},
               {81, kFrameClosed, 648},
               {80, kFillEvenOdd, 320},
               {81, kFillWinding, 162}};
  for (const auto& [count, rule, entries] : cases) {
    const Bytes path = points(count);
    void* workspace = nullptr;
    ASSERT_EQ(host::Call(codec.get(), CurvePathCalls::kCurvePrepareWorkspace, &workspace, path.data(), rule),
              ResultOK);
    EXPECT_EQ(*static_cast<const uint32_t*>(workspace), entries) << count << " points, rule " << rule;
    void* const prepared = workspace;  // A filled path needs less than the same path framed.
    ASSERT_EQ(host::Call(codec.get(), CurvePathCalls::kCurvePrepareWorkspace, &workspace, path.data(),
                         kFillEvenOdd),
              ResultOK);
    EXPECT_EQ(workspace, prepared);
    EXPECT_EQ(host::Call(codec.get(), CurvePathCalls::kCurveReleaseWorkspace, workspace), ResultOK);
  }
}

TEST(CurvePaint, ACallersRecordDrawsIntoPackedRowsAndFields) {
  const host::UniqueInstance codec = test::Open(kImageDecompressorType, kCurveCodecType);
  const Bytes path = Path().Rectangle(3, 0, 9, 2).Bytes();
  constexpr Rect16 kRect = Rect16::OfSize(10, 2);
  Bytes pixels;
  CurveRenderRecord record = {.path = path.data(),
                              .fill_rule = kFillEvenOdd,
                              .color = 0xFFFFFFFF,
                              .anti_aliasing = true,
                              .destination_rect = &kRect,
                              .row_bytes = 5};
  ASSERT_EQ(
      host::Call(codec.get(), CurvePathCalls::kCurvePrepareWorkspace, &record.workspace, path.data(), 3), 0);
  const auto render = [&](int depth, bool odd_only, bool even_only) {
    pixels.assign(10, 0x44);
    record.base = pixels.data();
    record.pixel_size = static_cast<int32_t>(record.pixel_format = depth);
    record.odd_rows_only = odd_only;
    record.even_rows_only = even_only;
    return host::Call(codec.get(), CurvePathCalls::kCurveRenderPath, &record);
  };
  EXPECT_EQ(render(1, false, false), ResultOK);
  EXPECT_EQ(pixels, (Bytes{0x5F, 0xC4, 0x44, 0x44, 0x44, 0x5F, 0xC4, 0x44, 0x44, 0x44}));
  EXPECT_EQ(render(2, true, false), ResultOK);
  EXPECT_EQ(pixels, (Bytes{0x44, 0x44, 0x44, 0x44, 0x44, 0x47, 0xFF, 0xC4, 0x44, 0x44}));
  EXPECT_EQ(render(4, false, true), ResultOK);
  EXPECT_EQ(pixels, (Bytes{0x44, 0x4F, 0xFF, 0xFF, 0xF4, 0x44, 0x44, 0x44, 0x44, 0x44}));
  EXPECT_EQ(render(24, false, false), ErrUnsupportedDestination);
  // A gradient into indexes needs the inverse table that the record lacks.
  const Bytes white_stop = test::ByteWriter().Zeros(0).Big32(0xFFFFFFFF).Big32(0xFFFFFFFF).Big32(0x10000);
  record.stops = white_stop.data();
  for (const int depth : {4, 8}) EXPECT_EQ(render(depth, false, false), ErrUnsupportedDestination) << depth;
  EXPECT_EQ(pixels, Bytes(10, 0x44));
  record.stops = nullptr;
  EXPECT_EQ(host::Call(codec.get(), CurvePathCalls::kCurveReleaseWorkspace, record.workspace), ResultOK);
}

TEST(CurveGradient, LinearOnesRunAcrossTheBoxAtTheirAngle) {
  // The weights of x and y, counted from the corner where the gradient starts; negative from the far side.
  const struct {
    double angle, x_weight, y_weight;
  } kCases[] = {
      {90, 100, 1},
      {270, -100, 1},
      {180, 1.0 / 32, 1},
      {0, 1.0 / 32, -1},
      {135, 1, 1},
      {45, 1, -1},
      {-45, -1, -1},
      {210 - 720, -0.57735, 1},
      // Within half a degree of 0 from below, and of 180 from above, the gradient comes from the right.
      {-0.25, -1.0 / 32, -1},
      {180.25, 1.0 / 32, 1}};
  for (const auto& [angle, x_weight, y_weight] : kCases) {
    const auto world =
        Drawn(Hard().LinearGradient(angle, kBlackToWhite).Draw(Path().Rectangle(8, 4, 168, 104)), 170, 106);
    for (const auto& [x, y] : {std::pair(10, 10), {150, 21}, {40, 90}, {131, 75}}) {
      const double across = x_weight < 0 ? 159 - x : x + 1, down = y_weight < 0 ? 100 - y : y;
      const double t = (std::abs(x_weight) * across + down) / (std::abs(x_weight) * 160 + 100);
      EXPECT_NEAR(Level(*world, x + 8, y + 4), 256 * t - 0.5, 0.6) << angle << ": " << x << ", " << y;
    }
  }
}

// Only strictly between 89 and 91 degrees (and their mirrors) does x weigh 16000 / w; at 89 and 91 it weighs
// tan(89°), with the angle's constants in single precision. A tall, narrow box makes the two far apart.
TEST(CurveGradient, NearlyLevelOnesWeighXAsTheTangentUpTo89Degrees) {
  constexpr int kWidth = 4, kHeight = 200;
  const double tan_89 = std::tan(89 * double{0.0055555557f} * double{3.1415f});
  constexpr double kStep = 1.0 / 65536, kLevel = 16000 / kWidth;
  const struct {
    double angle, x_weight;
    bool from_bottom;
  } kCases[] = {{89, tan_89, true},
                {89 + kStep, kLevel, true},
                {91 - kStep, kLevel, false},
                {91, tan_89, false},
                {-89, -tan_89, true},
                {-89 - kStep, -kLevel, true},
                {269 + kStep, -kLevel, false},
                {269, -tan_89, false}};
  for (const auto& [angle, x_weight, from_bottom] : kCases) {
    const auto world =
        Drawn(Hard().LinearGradient(angle, kBlackToWhite).Draw(Path().Rectangle(0, 0, kWidth, kHeight)),
              kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double across = x_weight < 0 ? kWidth - 1 - x : x + 1, down = from_bottom ? kHeight - y : y;
        const double t = (std::abs(x_weight) * across + down) / (std::abs(x_weight) * kWidth + kHeight);
        const double level = 256 * t + (y % 2 ? -2 : 1) - 0.5;
        ASSERT_NEAR(Green(*world, x, y), std::clamp(level, 0.0, 255.0), 0.6)
            << angle << ": " << x << ", " << y;
      }
    }
  }
}

// In a box as tall as the width that x weighs, a level gradient is half its ramp at the far side. x weighs
// 16000 / w by integer division: 16000 at a width of 1, 17 at a width of 900, which 15300 rows match, and 15,
// 5 and 2 at 1001, 3000 and 7000, where the ramp runs on past the thousandth column to mid-grey.
TEST(CurveGradient, LevelOnesWeighXAs16000OverTheWidth) {
  for (const int width : {1, 900, 1001, 3000, 7000}) {
    const int x_weight = 16000 / width, height = x_weight * width;
    constexpr int kRows = 2;
    const auto world = Drawn(
        Hard().LinearGradient(90, kBlackToWhite).Draw(Path().Rectangle(0, 0, width, height)), width, kRows);
    const auto level = [&](int x, int y) {
      const double t = static_cast<double>(x_weight * (x + 1) + y) / (2 * height);
      return std::clamp(256 * t + (y % 2 ? -2 : 1) - 0.5, 0.0, 255.0);
    };
    for (int y = 0; y < kRows; ++y) {
      for (const int x : {0, width / 2, width - 1}) {
        EXPECT_NEAR(Green(*world, x, y), level(x, y), 0.6) << width << ": " << x << ", " << y;
      }
    }
  }
}

TEST(CurveGradient, CircularOnesMoveAndGrowWithThePath) {
  const auto stream =
      Hard().CircularGradient({10, 12}, 20, kBlackToWhite).Draw(Path().Rectangle(-5, -5, 40, 40));
  Matrix3x3 matrix = {.a = ToFixed(2), .d = ToFixed(2), .tx = ToFixed(-4), .ty = ToFixed(-6), .w = kFractOne};
  const auto world = Drawn(stream, 64, 64, {.matrix = matrix});
  for (int i = 0; i < 64 * 64; ++i) {
    const int x = i % 64, y = i / 64;
    const double level = 256 * (1 - std::hypot(x - 17, y - 18) / 40) + (y % 2 ? -2 : 1);
    ASSERT_NEAR(Green(*world, x, y), std::clamp(level - 0.5, 0.0, 255.0), 0.6) << x << ", " << y;
  }
}

TEST(CurveGradient, TheSearchForStopsEndsAtTheLast) {
  const std::pair<std::vector<Stop>, Row> kCases[] = {
      {{{0, 0xFF000000}, {0.25, 0xFF008000}, {0.5, 0xFF004000}}, {64, 128, 96, 64, 64, 64, 64, 64}},
      {{{0.5, 0xFF002000}}, Row(8, 32)},
      {{{0, 0xFF001000}, {0.5, 0xFF001000}, {0.5, 0xFF00F000}, {1, 0xFF00F000}},
       {16, 16, 16, 16, 240, 240, 240, 240}},
      {{}, Row(8, 254)},  // The flat colour, which has no dither to take off.
  };
  for (const auto& [stops, expected] : kCases) {
    const auto world = Drawn(Hard().LinearGradient(90, stops).Draw(Path().Rectangle(0, 0, 8, 0.75)), 8, 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Level(*world, x, 0), expected[x]) << stops.size() << ": " << x;
  }
  // A stop that the atom holds only in part is none, and leaves the flat colour.
  const auto partial =
      Drawn(Hard().Atom(kGradientStopsAtom, Bytes(8, 0x40)).Draw(Path().Rectangle(0, 0, 8, 0.75)), 8, 1);
  EXPECT_EQ(Greens(*partial, 0), Row(8, 255));
}

TEST(CurveGradient, HasTheFringeOfAFlatColour) {
  // The sides cross their pixels at 0.3 and 0.7 of the way. On row 1 the dither takes 2 off a white
  // gradient, which so has the fringe of a flat 253.
  for (const double left : {2.3, 2.7}) {
    const Path bar = Path().Rectangle(left, 0, left + 5.6, 3);
    const Row flat = Greens(*Drawn(Soft().Color(0xFFFDFDFD).Draw(bar), 12, 3), 1);
    const Row shaded =
        Greens(*Drawn(Soft().LinearGradient(90, {{0, kWhite}, {1, kWhite}}).Draw(bar), 12, 3), 1);
    EXPECT_EQ(shaded, flat) << left;
  }
}

// A 16-bit gradient pixel adds to each channel the dither of its place, -2, +1, +2 or -3 at 2 x the parity
// of its place in its word + (row - 1) mod 2, clamps it to a byte and keeps its top 5 bits. A flat gradient
// has no offset to round, and channels of every remainder of 8 show each dither crossing a step of 5 bits.
TEST(CurveGradient, SixteenBitPixelsTakeTheDitherOfTheirPlace) {
  constexpr int kDither[2][2] = {{+1, -2}, {-3, +2}};  // By the parity of x, then of the row.
  for (const uint32_t color : {0xFF404142U, 0xFF434445U, 0xFF4647FEU, 0xFF01FF00U}) {
    const auto world =
        Drawn(Hard().LinearGradient(90, {{0, color}, {1, color}}).Draw(Path().Rectangle(0, 0, 2, 2)), 2, 2,
              {}, kFormatB555);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        const auto five_bits = [&](int shift) {
          return std::clamp(static_cast<int>(color >> shift & 0xFF) + kDither[x][y], 0, 255) >> 3;
        };
        const int expected = 0x8000 | five_bits(16) << 10 | five_bits(8) << 5 | five_bits(0);
        EXPECT_EQ(LoadBig16(&world->Row(y)[2 * x]), expected)
            << std::hex << color << " at " << x << ", " << y;
      }
    }
  }
}

// An indexed gradient pixel is its colour's cell of the inverse table (5 bits of red and green, 4 of blue),
// and of the cell's four bytes the one at 2 x the parity of its place in its word + (row - 1) mod 2.
TEST(CurveGradient, IndexedPixelsTakeTheByteOfTheirPlaceFromTheirCell) {
  constexpr uint32_t kColor = 0xFF1A4D80;  // Between the levels of the colour cube in each channel.
  const auto world = host::World::Make(kFormatIndexed8, 8, 3, host::StandardColors(8));
  ASSERT_EQ(
      DrawInto(*world, Hard().LinearGradient(90, {{1, kColor}}).Draw(Path().Rectangle(0, 0, 8, 3)).Bytes()),
      ResultOK);
  const host::WorldScope scope(*world);
  ColorLookupHandle inverse = nullptr;
  ASSERT_EQ(host::BuildColorLookup(nullptr, 0, &inverse, 0, nullptr), ResultOK);
  const uint8_t* cell = (*inverse)->Entries() + 4 * ((0x1A >> 3) * 512 + (0x4D >> 3) * 16 + (0x80 >> 4));
  const Bytes phases(cell, cell + 4);
  ASSERT_NE(phases[0], phases[1]) << "the row shows";
  ASSERT_NE(phases[1], phases[3]) << "the place in the word shows";
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(world->Row(y)[x], phases[2 * (x % 2) + (y + 1) % 2]) << x << ", " << y;
  }
  host::DestroyColorLookup(inverse);
}

TEST(CurveGradient, SixteenBitPixelsAreDitheredInFours) {
  const auto flat = [](uint32_t color) {
    return Sketch(*Drawn(Hard().LinearGradient(0, {{1, color}}).Draw(Path().Rectangle(0, 0, 4, 2)), 4, 2, {},
                         kFormatL555));
  };
  EXPECT_EQ(flat(0xFF000700), "+.+. .+.+");
  EXPECT_EQ(flat(0xFF000600), ".... .+.+");
  EXPECT_EQ(flat(0xFF000A00), "+.+. ++++");
  // Bit 15 of a gradient's 16-bit pixel is the top bit of its dithered alpha, which 0x70 stays below.
  for (const auto& [color, pixel] :
       {std::pair<uint32_t, Bytes>{0xFF00FF00, {0x83, 0xE0}}, {0x7000FF00, {0x03, 0xE0}}}) {
    const auto world = Drawn(Hard().LinearGradient(0, {{1, color}}).Draw(Path().Rectangle(0, 0, 1, 1)), 1, 1,
                             {}, kFormatB555);
    EXPECT_EQ(FirstRow(*world, 2), pixel) << std::hex << color;
  }
}

TEST(CurveTransfer, EachModeCombinesAsItsFormulaSays) {
  // The source has an alpha of 0.4 and the destination one of 0.8. The operand is a quarter. Every division
  // drops its remainder: multiplied, the alphas 0x6666 and 0xCCCC give 20971, whose high byte is 0x51.
  const std::pair<ComponentMode, uint32_t> kCases[] = {
      {kCombineKeep, 0xCC40A0F0},    {kCombineCopy, 0x66C08030},      {kCombineAdd, 0xFFFFFFFF},
      {kCombineBlend, 0xB36098C0},   {kCombineMigrate, 0x8C8080B0},   {kCombineMinimum, 0x66408030},
      {kCombineMaximum, 0xCCC0A0F0}, {kCombineReplace, 0xCC40A0F0},   {kCombineAnd, 0x44408030},
      {kCombineOr, 0xEEC0A0F0},      {kCombineXor, 0xAA8020C0},       {kCombineMultiply, 0x5130502D},
      {kCombineScreen, 0xE1D0D0F3},  {kCombineExclusion, 0x8FA07FC6}, {kCombineOver, 0x9E7A9299},
      {kCombineAtop, 0xA37393A3},    {kCombineEither, 0xBE529CD5},    {kCombineFade, 0xAA6B95B0},
  };
  for (const auto& [mode, expected] : kCases) {
    const TransferRecord record = UniformTransfer(mode, kSpaceRGB | kSpaceHasAlpha, 0x4000);
    EXPECT_EQ(Transferred(record, 0x66C08030, 0xCC40A0F0), expected) << int{mode};
  }
  // Colours whose remainders, rounded, would carry a channel into the next unit of its byte.
  const struct {
    ComponentMode mode;
    uint32_t source, destination, expected;
  } kRemainders[] = {{kCombineMultiply, 0x72FE1CB2, 0x7F3291C9, 0x38310F8C},
                     {kCombineOver, 0x90175460, 0xE534DE1F, 0xB3228D45},
                     {kCombineEither, 0x5900ABA5, 0xFB8F6358, 0xFA8E6358}};
  for (const auto& [mode, source, destination, expected] : kRemainders) {
    const TransferRecord record = UniformTransfer(mode, kSpaceRGB | kSpaceHasAlpha);
    EXPECT_EQ(Transferred(record, source, destination), expected) << int{mode};
  }
  const TransferRecord fade = UniformTransfer(kCombineFade, kSpaceRGB | kSpaceHasAlpha);
  EXPECT_EQ(Transferred(fade, 0x00200000, 0x00400000), 0x00300000u);
  EXPECT_EQ(Transferred(UniformTransfer(kCombineOver), 0x00123456, 0x80FFFFFF), 0xFF123456u);
  // A plain copy in RGB is no transfer at all, and so the colour keeps the alpha that RGB would lose.
  EXPECT_EQ(Transferred(UniformTransfer(kCombineCopy), 0x66C08030, 0xCC40A0F0), 0x66C08030u);
  EXPECT_EQ(Transferred(UniformTransfer(kCombineAdd), 0xFF101800, 0xFF084008, kFormatL565) & 0xF8F8F8,
            0x185808u);

  // A migration moves by exactly its operand: 0x0100 of the way from black to white is 1 in 8 bits.
  EXPECT_EQ(Transferred(UniformTransfer(kCombineMigrate, kSpaceRGB, 0x0100), kWhite, 0xFF000000) & 0xFFFFFF,
            0x010101u);

  const TransferRecord replace = UniformTransfer(kCombineReplace, kSpaceRGB, 0x8400);
  EXPECT_EQ(Transferred(replace, 0xFF102030, 0xFF102030), 0xFF848484u);
  EXPECT_EQ(Transferred(replace, 0xFF102131, 0xFF848484, kFormatL555), 0xFF102131u);
}

TEST(CurveTransfer, RangesFlagsAndMatricesShapeTheResult) {
  using Change = void (*)(TransferRecord&);
  const std::pair<Change, uint32_t> kCases[] = {
      {[](TransferRecord&) {}, 0xFFFF6030},
      {[](TransferRecord& r) { r.components[0].flags = TransferComponent::kWraps; }, 0xFF416030},
      {[](TransferRecord& r) {
         r.components[1].clamp = {0x7000, 0x8000};
       },
       0xFFFF7030},
      {[](TransferRecord& r) {
         r.components[1].clamp = {0x9000, 0x5000};
       },
       0xFFFF5030},
      // Halfway between the ends of an inverted range a value goes to its minimum; a range of one value
      // holds only that value.
      {[](TransferRecord& r) {
         r.components[1].clamp = {0x8060, 0x4060};
       },
       0xFFFF8030},
      {[](TransferRecord& r) {
         r.components[1].clamp = {0x7070, 0x7070};
       },
       0xFFFF7030},
      {[](TransferRecord& r) {
         r.components[2].source = {0, 0x1000};
       },
       0xFF802010},
      {[](TransferRecord& r) {
         r.components[2].destination = {0x8000, 0x2000};
       },
       0xFFFF6030},
      {[](TransferRecord& r) { r.flags = TransferRecord::kOutsideDestination; }, 0xFF802010},
      {[](TransferRecord& r) {
         r.flags = TransferRecord::kOutsideSource, r.components[2].source = {0, 1};
       },
       0xFFFF6030},
      {[](TransferRecord& r) {
         r.components[1] = {kCombineCopy, TransferComponent::kExchangesRoles};
       },
       0xFFFF2030},
      {[](TransferRecord& r) { r.flags = TransferRecord::kOneComponent; }, 0xFFFF2010},
      {[](TransferRecord& r) {
         r.flags = TransferRecord::kOneComponent, r.components[2].source = {0, 0x1000};
       },
       0xFFFF2010},
      {[](TransferRecord& r) { r.source_matrix.at[0][2] = kFixedOne / 2; }, 0xFFFF6090},
      {[](TransferRecord& r) { r.destination_matrix.at[4][0] = -kFixedOne / 2; }, 0xFFC16030},
      {[](TransferRecord& r) { r.result_matrix.at[0][0] = kFixedOne / 4; }, 0xFF506030},
      {[](TransferRecord& r) { r.space = kSpaceGray; }, 0xFFA0A0A0},  // Greys of 100 and 60.
      {[](TransferRecord& r) { r.space = kSpaceIndexed; }, 0xFF802010},
  };
  for (const auto& each : kCases) {
    TransferRecord record = UniformTransfer(kCombineAdd);
    each.first(record);
    EXPECT_EQ(Transferred(record, 0xFFC04020, 0xFF802010), each.second) << &each - kCases;
  }
}

TEST(CurveTransfer, AppliesOnceToEachPixelAndUntilItIsCleared) {
  // The two shapes face each other with long ramps, which must not run into the other's span.
  const Path wedges =
      Path().Polygon({{0, 0}, {4, 0}, {44, 2}, {0, 2}}).Polygon({{6, 0}, {64, 0}, {64, 2}, {46, 2}});
  VectorStream stream = VectorStream().Color(0xFF004000).Transfer(UniformTransfer(kCombineAdd)).Draw(wedges);
  const auto world = Drawn(stream, 64, 2);
  for (const int x : {5, 13, 17, 25}) EXPECT_EQ(Green(*world, x, 0), 0x40) << x;
  // A record cut short is no record at all: the next colour is painted as it is.
  stream.Atom(kTransferAtom, Bytes(kStoredTransferBytes - 4)).Color(0xFF002000).Draw(wedges);
  EXPECT_EQ(Green(*Drawn(stream, 64, 2), 5, 0), 0x20);
}

TEST(CurveColorSpaces, ConvertKnownColoursThereAndBack) {
  constexpr uint16_t kFull = 65535, kMid = 0x8000;
  const struct {
    uint32_t space;
    Components rgb, expected;
  } kCases[] = {
      {kSpaceCMYK, {50000, 20000, 0}, {0, 30000, 50000, 15535}},
      {kSpaceHSV, {0, 40000, 40000}, {kMid, kFull, 40000, kFull}},
      {kSpaceHSV, {40000, 20000, 30000}, {60074, kMid, 40000, kFull}},
      {kSpaceHLS, {10000, 30000, 10000}, {21845, 20000, kMid, kFull}},
      {kSpaceYxy, {10000, 20000, 10000}, {20000, 16384, kMid, kFull}},
      {kSpaceXYZ, {1, 2, 3}, {1, 2, 3, kFull}},
      {kSpaceLab, {0xF6D3, kFull, 0xD32A}, {kFull, kMid, kMid, kFull}},
      {kSpaceLab,
       {0xF6D3, 8192, 0x1A65},
       {27525, kMid + 250 * 64, kMid, kFull}},  // Cube roots 1, 1/2 and 1/2.
      {kSpaceLuv, {0x1EDA, 8192, 0x1A65}, {27525, kMid, kMid, kFull}},
      {kSpaceLuv, {8192, 8192, 8192}, {27525, kMid + 23, kMid - 251, kFull}},     // u' = 4/19 and v' = 9/19.
      {kSpaceYIQ, {39780, 19595, 0}, {19595, kMid + 19529, kMid + 6914, kFull}},  // The red primary.
      {kSpaceYIQ, {13992, 14263, 16859}, {kMid, kMid, kMid, kFull}},
      {kSpaceGray | kSpaceHasAlpha, {7000, 7000, 7000}, {7000, kFull, 0, kFull}},
  };
  for (const auto& each : kCases) {
    // CMYK, XYZ and grey are worked in integers, exactly; the others need only 16-bit precision.
    const uint32_t space = each.space & ~kSpaceHasAlpha;
    const bool exact = space == kSpaceCMYK || space == kSpaceXYZ || space == kSpaceGray;
    ColorRecord color = {kSpaceRGB, nullptr, each.rgb};
    ASSERT_TRUE(ConvertColorSpace(color, each.space, nullptr));
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(color.components[i], each.expected[i], exact ? 0 : 6) << &each - kCases << ": " << i;
    ASSERT_TRUE(ConvertColorSpace(color, kSpaceRGB, nullptr));
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(color.components[i], each.rgb[i], exact ? 0 : 8) << &each - kCases << ": " << i;
  }
  // Grey by the integer formula: (r + 2g + (r + g + 2b) / 4) / 4, each division dropping its remainder.
  for (const auto& [rgb, grey] : {std::pair<Components, uint16_t>{{kFull}, 20479}, {{0, 0, kFull}, 8191}}) {
    ColorRecord color = {kSpaceRGB, nullptr, rgb};
    ConvertColorSpace(color, kSpaceGray, nullptr);
    EXPECT_EQ(color.components[0], grey);
  }
  // Packed components of 5 bits widen by repeating their bits, whichever end alpha would have taken.
  for (const uint32_t alpha_first : {0u, uint32_t{kSpaceAlphaFirst}}) {
    ColorRecord packed = {kSpaceRGB | 5 << 8 | alpha_first, nullptr,
                          std::bit_cast<Components>(uint64_t{31 << 10 | 16 << 5 | 1})};
    ASSERT_TRUE(ConvertColorSpace(packed, kSpaceRGB, nullptr));
    EXPECT_EQ(packed.components, (Components{0xFFFF, 0x8421, 0x0842, kFull})) << alpha_first;
  }
}

TEST(CurveColorSpaces, IndexesCountFromOneWithinTheirSet) {
  const struct {
    ColorSet head = {{}, 0x8000 | kSpaceGray, 2};
    Components entries[2] = {{1000}, {50000}};
  } set;
  ColorRecord color = {kSpaceRGB, nullptr, {40000, 30000, 60000}};
  ASSERT_TRUE(ConvertColorSpace(color, kSpaceIndexed, &set.head));
  EXPECT_EQ(color.components[0], 2);
  ASSERT_TRUE(ConvertColorSpace(color, kSpaceRGB, nullptr));
  EXPECT_EQ(color.components, (Components{50000, 50000, 50000, 65535}));
  for (const uint16_t index : {0, 3}) {
    color = {kSpaceIndexed, &set.head, {index}};
    EXPECT_FALSE(ConvertColorSpace(color, kSpaceRGB, nullptr));
  }
  // Of two colours equally near, the first is taken.
  const struct {
    ColorSet head = {{}, 0x8000 | kSpaceGray, 2};
    Components entries[2] = {{1000}, {1000}};
  } twins;
  color = {kSpaceRGB, nullptr, {1000, 1000, 1000}};
  ASSERT_TRUE(ConvertColorSpace(color, kSpaceIndexed, &twins.head));
  EXPECT_EQ(color.components[0], 1);
}

}  // namespace
}  // namespace ferrolink::curve
