// Pixel formats, worlds and composition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "host/imaging/color_matcher.h"
#include "host/imaging/compositor.h"
#include "host/imaging/world.h"
#include "tests/support/bytes.h"

namespace ferrolink::host {
namespace {

using test::Bytes;

// A world whose pixel (x, y) has red x and green y, with some blue to tell it from black.
UniqueWorld Coordinates(Rect16 bounds, PixelFormat format = kFormatRGB) {
  UniqueWorld world = World::Make(format, bounds);
  for (int16_t y = bounds.top; y < bounds.bottom; ++y) {
    for (int16_t x = bounds.left; x < bounds.right; ++x) {
      Fill(world->View(), {y, x, int16_t(y + 1), int16_t(x + 1)}, MakeArgb(x, y, 9));
    }
  }
  return world;
}

// Each pixel as the source's "xy", or ".." where nothing was drawn; rows end with '|'.
std::string Origins(const World& world) {
  std::string text;
  for (int y = world.Bounds().top; y < world.Bounds().bottom; ++y) {
    for (int x = world.Bounds().left; x < world.Bounds().right; ++x) {
      const Argb color = world.View().At(x, y);
      // Blue decides, since pixel (0, 0) has neither red nor green. Columns line up only while
      // both coordinates have one digit.
      text += BlueOf(color) ? std::to_string(RedOf(color)) + std::to_string(GreenOf(color)) : "..";
      text += x + 1 < world.Bounds().right ? ' ' : '|';
    }
  }
  return text;
}

TEST(PixelFormats, EachHasItsBytes) {
  constexpr Argb kColor = 0x40F8841F;
  // In five bits the channels F8, 84 and 1F are 31, 16 and 3, and 31 << 10 | 16 << 5 | 3 = 0x7E03.
  // Reading back repeats the top bits at the bottom: 16 gives 0x84 and 3 gives 0x18. With six
  // bits, green is 33 and gives 0x86. Formats without alpha read back as opaque.
  const struct {
    PixelFormat format;
    Bytes pixel;
    Argb read_back;
  } cases[] = {
      {kFormatB555, {0x7E, 0x03}, 0xFFFF8418},         {kFormatL555, {0x03, 0x7E}, 0xFFFF8418},
      {kFormatL565, {0x23, 0xFC}, 0xFFFF8618},         {kFormatRGB, {0xF8, 0x84, 0x1F}, 0xFFF8841F},
      {kFormatBGR, {0x1F, 0x84, 0xF8}, 0xFFF8841F},    {kFormatARGB, {0x40, 0xF8, 0x84, 0x1F}, kColor},
      {kFormatBGRA, {0x1F, 0x84, 0xF8, 0x40}, kColor}, {kFormatABGR, {0x40, 0x1F, 0x84, 0xF8}, kColor},
      {kFormatRGBA, {0xF8, 0x84, 0x1F, 0x40}, kColor},
  };
  for (const auto& [format, pixel, read_back] : cases) {
    SCOPED_TRACE(format);
    // One row, 5, with columns -3 to 0. The fill below covers rows 0 to 8 of column -2, so it must
    // be clipped to a single pixel, the second of the row.
    const UniqueWorld world = World::Make(format, Rect16{5, -3, 6, 1});
    Fill(world->View(), {0, -2, 9, -1}, kColor);
    Bytes row(4 * pixel.size());
    std::ranges::copy(pixel, row.begin() + std::ssize(pixel));
    EXPECT_TRUE(std::ranges::equal(world->Row(5), row));
    EXPECT_EQ(world->View().At(-2, 5), read_back);
  }
}

TEST(PixelFormats, IndexesArePackedFromTheLeftAndLeaveTheirNeighbours) {
  // Grey 85 is index 0 of two greys, 1 of four and 5 of sixteen, put in pixels 2 to 4 of a row
  // full of ones. At one bit a pixel 11111111 becomes 11000111, 0xC7; at two bits the first byte
  // is 11 11 01 01, 0xF5.
  const std::pair<PixelFormat, Bytes> cases[] = {
      {33, {0xC7, 0xFF, 0xFF, 0xFF}}, {34, {0xF5, 0x7F, 0xFF, 0xFF}}, {36, {0xFF, 0x55, 0x5F, 0xFF}}};
  for (const auto& [format, bytes] : cases) {
    const UniqueWorld world = World::Make(format, 8, 1);
    std::ranges::fill(world->Bytes(), 0xFF);
    Fill(world->View(), {0, 2, 1, 5}, MakeArgb(85, 85, 85));
    EXPECT_TRUE(std::ranges::equal(world->Bytes(), bytes)) << format;
    EXPECT_EQ(world->View().At(4, 0), format == 33 ? kOpaque : 0xFF555555) << format;
  }
}

TEST(PixelFormats, Packed422IsAtFullRange) {
  const UniqueWorld plain = World::Make(kFormatYUVS, 3, 256),
                    signed_chroma = World::Make(kFormatYUVU, 3, 256);
  EXPECT_EQ(plain->ToRGB(), Bytes(3 * 3 * 256));
  test::Random random;
  std::ranges::copy(random.Noise(plain->Bytes().size()), plain->Bytes().begin());
  for (size_t i = 0; i < plain->Bytes().size(); ++i)
    signed_chroma->Bytes()[i] = plain->Bytes()[i] ^ (i % 2 << 7);

  Bytes expected;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Four bytes serve two pixels: luma at 0 and 2, blue chroma at 1, red chroma at 3. The width
      // of 3 leaves a last pair with one pixel in the picture.
      const uint8_t* pair = &plain->Row(y)[x / 2 * 4];
      const auto term = [&](int at, int thousandths) {
        return std::lround((pair[at] - 128) * thousandths / 1000.0);
      };
      // Red, green and blue in turn. Each product is rounded on its own, both of green's too,
      // before the sum is clamped; rounding the sum instead could differ by one.
      for (const long offset : {term(3, 1402), -term(1, 344) - term(3, 714), term(1, 1772)}) {
        expected.push_back(std::clamp(pair[x % 2 * 2] + offset, 0L, 255L));
      }
    }
  }
  EXPECT_EQ(plain->ToRGB(), expected);
  EXPECT_EQ(signed_chroma->ToRGB(), expected);

  for (int i = 0; i < 200; ++i) {
    const Argb color = random.Next();
    Fill(signed_chroma->View(), {0, 0, 1, 3}, color);
    // The columns take turns, which covers both halves of a whole pair and the pair cut by the
    // row's end.
    const Argb back = signed_chroma->View().At(i % 3, 0);
    for (const auto channel : {RedOf, GreenOf, BlueOf}) ASSERT_NEAR(channel(back), channel(color), 2);
  }
}

// The pixel left out keeps its luma; the pair's chroma becomes the mean of the written pixel's and its own.
TEST(PixelFormats, APackedPairWrittenInPartKeepsItsOtherPixel) {
  const Bytes sentinels = {200, 168, 201, 68, 202, 168, 203, 68};
  constexpr Argb kGrey = MakeArgb(10, 10, 10);
  const UniqueWorld grey = World::Make(kFormatRGB, 4, 1);
  Fill(grey->View(), grey->Bounds(), kGrey);
  const Region all_but_third({0, 0, 1, 4}, [](int x, int) { return x != 2; });
  // Grey's chroma is 128. Pixels 1 and 2 each cut a pair, so both pairs get (168 + 128) / 2 = 148
  // and (68 + 128) / 2 = 98. With only pixel 2 clipped away, the first pair is written whole and
  // gets 128 twice.
  const std::pair<std::function<void(const PixelView&)>, Bytes> cases[] = {
      {[&](const PixelView& view) {
         Fill(view, {0, 1, 1, 3}, kGrey);
       },
       {200, 148, 10, 98, 10, 148, 203, 98}},
      {[&](const PixelView& view) { Compose(grey->View(), view, {.clip = &all_but_third}); },
       {10, 128, 10, 128, 202, 148, 10, 98}},
  };
  for (const auto& [draw, expected] : cases) {
    const UniqueWorld world = World::Make(kFormatYUVS, 4, 1);
    std::ranges::copy(sentinels, world->Bytes().begin());
    draw(world->View());
    EXPECT_TRUE(std::ranges::equal(world->Bytes(), expected));
  }
}

TEST(ColorMatcher, FindsTheNearestColor) {
  test::Random random;
  Colors colors(200);
  for (ColorRGB16& color : colors)
    color = ColorRGB16::FromBytes(random.Below(256), random.Below(8) * 36, random.Below(256));
  // Of two equal colours the lower index wins. min_element also returns the first of equals, so
  // the loop below agrees on ties.
  colors[150] = colors[20];
  ColorMatcher matcher(colors);
  EXPECT_EQ(matcher.Nearest(ToArgb(colors[150])), 20);
  for (int i = 0; i < 500; ++i) {
    const Argb wanted = random.Next();
    const auto distance = [&](ColorRGB16 color) {
      int sum = 0;
      for (const auto channel : {RedOf, GreenOf, BlueOf}) {
        const int difference = channel(wanted) - channel(ToArgb(color));
        sum += difference * difference;
      }
      return sum;
    };
    ASSERT_EQ(matcher.Nearest(wanted), std::ranges::min_element(colors, {}, distance) - colors.begin());
  }
}

TEST(World, HasLongRowsAndRefusesVastSizes) {
  const UniqueWorld wide = World::Make(kFormatARGB, 20000, 2);
  // 80000 does not fit the field set by hand below, where the top two bits are flags and 14 are
  // left for the length, at most 16383.
  EXPECT_EQ(PixelMapRowBytes(&wide->Map()), 80000);
  const PixelMapRecord by_hand = {.row_bytes_and_flags = 0xC000 | 1234};
  EXPECT_EQ(PixelMapRowBytes(&by_hand), 1234);

  EXPECT_FALSE(World::Make(kFormatARGB, Rect16{-16384, -16384, 16384, 16384}));  // Exactly 2 to the 32nd.
  // 32767 * 32767 * 4 = 4294705156 still fits in 32 bits, so it is refused for its size and not
  // for an overflow. In the next line, 65537 cut to 16 bits would be 1.
  EXPECT_FALSE(World::Make(kFormatARGB, 32767, 32767));
  EXPECT_FALSE(World::Make(8, 65537, 1));
  EXPECT_FALSE(World::Make(8, 0, 1));
  EXPECT_FALSE(World::Make(3, 1, 1));
}

TEST(World, StartsBlackWhateverItsColors) {
  // Index 0 is red, so pixels that were merely zeroed would show red.
  const UniqueWorld world = World::Make(2, 5, 3, {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}});
  EXPECT_EQ(world->ToRGB(), Bytes(5 * 3 * 3));
}

TEST(World, ServicesDrawIntoTheCurrentOne) {
  const Rect16 bounds = {0, 0, 2, 4};
  GraphicsPort port;
  ASSERT_EQ(CreateOffscreenWorld(&port, kFormatBGRA, &bounds, nullptr, nullptr, 0), ResultOK);
  SetCurrentWorld(port, nullptr);
  EXPECT_EQ((*(*CurrentGraphicsDevice())->pixel_map)->pixel_format, kFormatBGRA);
  // The fill's blue of 1 makes Origins show it as 77. The transparent mode leaves out source
  // pixels of the background colour, and (1, 0, 9) is the pixel in column 1 of row 0; the clip
  // leaves out column 3 of row 1. Both places keep their 77.
  const ColorRGB16 fill = ColorRGB16::FromBytes(7, 7, 1), left_out = ColorRGB16::FromBytes(1, 0, 9);
  SetForegroundColor(&fill);
  FillRectForeground(&bounds);
  SetBackgroundColor(&left_out);

  const UniqueWorld source = Coordinates(bounds);
  const auto clip = Region(bounds, [](int x, int y) { return x != 3 || y != 1; }).ToBlock();
  EXPECT_EQ(CopyPixelsBetweenMaps(source->Port()->pixel_map, &bounds, nullptr,
                                  kModeTransparent | kModeDitherFlag, clip.get(), 0, 0, 0),
            ResultOK);
  EXPECT_EQ(Origins(World::Of(port)), "00 77 20 30|01 11 21 77|");

  DisposeOffscreenWorld(port);
  // A world that is disposed of must not stay current; an empty one takes its place.
  EXPECT_TRUE(World::Current().Bounds().Empty());
}

TEST(Compose, TakesThePixelUnderEachCentre) {
  constexpr Fixed16 k1 = kFixedOne;
  const auto affine = [](Fixed16 a, Fixed16 b, Fixed16 c, Fixed16 d, Fixed16 tx, Fixed16 ty) {
    return Matrix3x3{a, b, 0, c, d, 0, tx, ty, kFractOne};
  };
  // Each destination centre is taken back through the matrix. Doubled and moved by (-3, -2), the
  // centre (0.5, 0.5) comes from (1.75, 1.25), pixel 11. Moved by half a pixel, centres fall on
  // edges and go to the left and upper pixel: (2.5, 1.5) comes from (2, 2), drawn as 11. A matrix
  // without an inverse draws nothing.
  const std::pair<Matrix3x3, const char*> cases[] = {
      {affine(k1, 0, 0, k1, 0, 0), ".. .. .. ..|.. 11 21 31|.. 12 22 32|"},
      {affine(k1, 0, 0, k1, -2 * k1, -k1), "21 31 .. ..|22 32 .. ..|.. .. .. ..|"},
      {affine(k1, 0, 0, k1, k1 / 2, -k1 / 2), ".. .. .. ..|.. .. 11 21|.. .. 12 22|"},
      {affine(2 * k1, 0, 0, 2 * k1, -3 * k1, -2 * k1), "11 21 21 31|11 21 21 31|12 22 22 32|"},
      {affine(-k1, 0, 0, k1, 4 * k1, 0), ".. .. .. ..|31 21 11 ..|32 22 12 ..|"},
      {affine(0, k1, -k1, 0, 3 * k1, -k1), "12 11 .. ..|22 21 .. ..|32 31 .. ..|"},
      // (x, y) goes to (x, y) / (9/16 + y/8).
      {{k1, 0, 0, 0, k1, kFractOne / 8, 0, 0, kFractOne / 16 * 9}, ".. .. .. ..|.. 11 11 21|.. 12 22 22|"},
      {affine(k1, k1, k1, k1, 0, 0), ".. .. .. ..|.. .. .. ..|.. .. .. ..|"},
      {affine(k1, 0, 0, k1, INT32_MAX, INT32_MIN), ".. .. .. ..|.. .. .. ..|.. .. .. ..|"},
  };
  const UniqueWorld source = Coordinates({1, 0, 3, 5});
  constexpr Rect16 kPart = {1, 1, 3, 4};
  for (const auto& [matrix, expected] : cases) {
    for (const PixelFormat format : {kFormatRGB, kFormatBGRA}) {
      const UniqueWorld world = World::Make(format, 4, 3);
      Compose(source->View(), world->View(), {kPart, matrix});
      EXPECT_EQ(Origins(*world), expected);
      const std::optional<Point16> hit = SourcePixelAt(matrix, kPart, {1, 1});
      // Without a hit the pixel must still be black. Alpha is masked off, because an undrawn pixel
      // may read back as opaque.
      EXPECT_EQ(hit ? MakeArgb(hit->h, hit->v, 9) & ~kOpaque : 0, world->View().At(1, 1) & ~kOpaque);
    }
  }
}

TEST(Compose, StaysWithinBothPicturesAndTheClipUnderAnyMatrix) {
  const PixelFormat formats[] = {1, 4, 8, kFormatL565, kFormatBGR, kFormatARGB, kFormatYUVU};
  test::Random random;
  // A shift of 0 to 19 bits mixes vast numbers with small ones.
  const auto word = [&] { return static_cast<int32_t>(random.Next()) >> random.Below(20); };
  for (int i = 0; i < 300; ++i) {
    const UniqueWorld source = World::Make(formats[random.Below(7)], Rect16{-3, -5, 4, 6});
    // Below(6) leaves out the packed format: its pixels share chroma, so an undrawn neighbour
    // could turn from black and be taken for drawn.
    const UniqueWorld world = World::Make(formats[random.Below(6)], Rect16{-6, -7, 7, 6});
    Fill(source->View(), source->Bounds(), 0xFFFFFFFF);
    Matrix3x3 matrix = kIdentityMatrix;
    matrix.tx = word(), matrix.ty = word();
    // Rounds cycle through moves alone, then scales, shears and perspective as well.
    if (i % 4 > 0) matrix.a = word(), matrix.d = word();
    if (i % 4 > 1) matrix.b = word(), matrix.c = word();
    if (i % 4 > 2) matrix.u = word(), matrix.v = word(), matrix.w = word();
    const Region clip({-4, -4, 5, 5});
    Compose(source->View(), world->View(), {.matrix = matrix, .clip = &clip});
    const Bytes rgb = world->ToRGB();
    const uint8_t* red = rgb.data();
    for (int16_t y = -6; y < 7; ++y) {
      for (int16_t x = -7; x < 6; ++x, red += 3) {
        // The source is all white, so red is non-zero just where something was drawn.
        ASSERT_EQ(*red != 0, clip.Contains(x, y) && SourcePixelAt(matrix, source->Bounds(), {y, x})) << i;
      }
    }
  }
}

TEST(Compose, Modes) {
  constexpr Argb kUnder = MakeArgb(200, 100, 0, 0);
  // 51 is a fifth of 255. Straight alpha gives 100 / 5 + 200 * 4 / 5 = 180. Premultiplied on black
  // it is 20 + 160 = 180, and green's 200 + 80 is held at 255. On white, the white's share of 204
  // is taken off first: 224 - 204 + 160 = 180. In the last case alpha 153 is scaled by 85 / 255 to
  // the same 51.
  const struct {
    TransferMode mode;
    Argb source;
    ColorRGB16 color;
    Argb expected;
  } cases[] = {
      {kModeCopy, 0x01020304, {}, 0x01020304},
      {kModeBlend, MakeArgb(0, 200, 255), ColorRGB16::FromBytes(255, 0, 51), MakeArgb(0, 100, 51, 102)},
      {kModeTransparent, MakeArgb(1, 2, 3), ColorRGB16::FromBytes(1, 2, 3), kUnder},
      {kModeTransparent, MakeArgb(1, 2, 4), ColorRGB16::FromBytes(1, 2, 3), MakeArgb(1, 2, 4)},
      {kModeStraightAlpha, MakeArgb(100, 100, 255, 51), {}, MakeArgb(180, 100, 51, 51)},
      {kModeStraightAlpha, MakeArgb(1, 2, 3, 0), {}, kUnder},
      {kModePremulBlackAlpha | kModeDitherFlag, MakeArgb(20, 200, 51, 51), {}, MakeArgb(180, 255, 51, 51)},
      {kModePremulWhiteAlpha, MakeArgb(224, 224, 0, 51), {}, MakeArgb(180, 100, 0, 51)},
      {kModePremulColorAlpha, MakeArgb(224, 20, 51, 51), ColorRGB16::FromBytes(255, 0, 0),
       MakeArgb(180, 100, 51, 51)},
      {kModeStraightAlphaBlend, MakeArgb(100, 0, 255, 153), ColorRGB16::FromBytes(85, 85, 85),
       MakeArgb(180, 80, 51, 51)},
  };
  const UniqueWorld source = World::Make(kFormatARGB, 1, 1), world = World::Make(kFormatRGBA, 1, 1);
  for (const auto& [mode, color, mode_color, expected] : cases) {
    Fill(source->View(), source->Bounds(), color);
    Fill(world->View(), world->Bounds(), kUnder);
    Compose(source->View(), world->View(), {.mode = mode, .color = mode_color});
    EXPECT_EQ(world->View().At(0, 0), expected) << mode;
  }
}

TEST(Compose, KeepsIndexesBetweenEqualTablesAndDithersOnRequest) {
  // Both colours are black, so matching by colour could not tell 1 from 0; the bits survive only
  // if indexes are copied. The source's 11 pixels are 0xAF and the top three bits of the next
  // byte, 0xA0.
  const Colors twins = {{}, {}};
  const UniqueWorld source = World::Make(1, 11, 1, twins), world = World::Make(1, 16, 1, twins);
  std::ranges::fill(source->Bytes(), 0xAF);
  Compose(source->View(), world->View());
  EXPECT_TRUE(std::ranges::equal(world->Bytes(), Bytes{0xAF, 0xA0, 0, 0}));

  const UniqueWorld grey = World::Make(kFormatRGB, 4, 4), two_tones = World::Make(33, 4, 4);
  Fill(grey->View(), grey->Bounds(), MakeArgb(64, 64, 64));
  // 64 is about a quarter of full brightness, so dithering makes 4 of 16 pixels white; without it
  // 64 is nearer to black everywhere. Each white pixel counts three times, once a channel.
  for (const auto& [mode, whites] : {std::pair(kModeDitherFlag, 4), std::pair(kModeCopy, 0)}) {
    Compose(grey->View(), two_tones->View(), {.mode = mode});
    EXPECT_EQ(std::ranges::count(two_tones->ToRGB(), 255), 3 * whites);
  }
}

}  // namespace
}  // namespace ferrolink::host
