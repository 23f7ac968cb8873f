/*
 * Compares the decoder's colour conversion with the test model. Convert passes a picture's three
 * planes to the function for the wanted format, and Picture::Pixels gives the bytes to expect. One
 * test covers the chrominance values, the other destination sizes that do not come out even.
 */
#include "codecs/video/h261/conversion.h"

#include <gtest/gtest.h>

#include "tests/support/h261_model.h"

namespace ferrolink::test::h261 {
namespace {

void Convert(Picture& picture, PixelFormat format, DestinationArea area) {
  auto& [luma, cb, cr] = picture.planes;
  const H261Frame frame = {luma.samples.data(), cb.samples.data(), cr.samples.data()};
  if (format == kFormatARGB) return H261ConvertToRGB32(frame, luma.width, area);
  H261ConvertToYuvs(frame, luma.width, area, format);
}

TEST(H261Conversion, EveryPairOfChrominanceValuesGivesItsColours) {
  Picture picture({512, 512});
  // Chrominance has half the size of luminance each way, so 512 x 512 samples hold the 256 x 256
  // pairs exactly once.
  for (int i = 0; i < 256 * 256; ++i) {
    const int x = i % 256, y = i / 256;
    picture.planes[1].At(x, y) = static_cast<uint8_t>(x);
    picture.planes[2].At(x, y) = static_cast<uint8_t>(y);
    picture.planes[0].At(2 * x, 2 * y) = 255;  // With the black ones, no offset hides in the clipping.
    picture.planes[0].At(2 * x + 1, 2 * y + 1) = static_cast<uint8_t>(7 * x + y);
  }
  Bytes pixels(512 * 512 * 4);
  Convert(picture, kFormatARGB, {pixels.data(), 512 * 4, 512, 512});
  EXPECT_TRUE(pixels == picture.Pixels(kFormatARGB));
}

TEST(H261Conversion, WritesOnlyWholePairsOrTiles) {
  Picture picture(kQcif);
  Random random;
  for (Plane& plane : picture.planes) plane.samples = random.Noise(plane.samples.size());

  const struct {
    PixelFormat format;
    int width, height, written_width, written_height;
  } cases[] = {{kFormatYUVS, 7, 5, 6, 4},     {kFormatYUVU, 43, 4, 42, 4}, {kFormatYUVS, 16, 1, 0, 0},
               {kFormatARGB, 31, 23, 24, 16}, {kFormatARGB, 7, 8, 0, 0},   {kFormatYUVS, -3, 4, 0, 0},
               {kFormatYUVS, 24, 2, 24, 2}};
  for (const auto& [format, width, height, written_width, written_height] : cases) {
    // Wider than the widest row, 31 pixels of 4 bytes or 124, so a write past the right edge lands
    // in the 0xAA filling.
    constexpr int kRowBytes = 134;
    Bytes pixels(kRowBytes * 24, 0xAA), expected = pixels;
    for (int y = 0; y < written_height; ++y) {
      // Pixels packs its rows without gaps, so row y is the last of y + 1 rows.
      const Bytes rows = picture.Pixels(format, written_width, y + 1);
      std::ranges::copy(std::span(rows).last(rows.size() / (y + 1)), &expected[y * kRowBytes]);
    }
    Convert(picture, format, {pixels.data(), kRowBytes, width, height});
    EXPECT_EQ(pixels, expected) << width << " x " << height;
  }
}

}  // namespace
}  // namespace ferrolink::test::h261
