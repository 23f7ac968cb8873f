/*
 * Converts a frame two rows at a time, because two luminance rows share one row of each
 * chrominance plane. Each entry point steps down the area by even rows, has RowPairAt find the
 * pointers, and hands them to a row routine. PackRows only interleaves samples, while ColorRows
 * turns chrominance into colour offsets once and adds them to both rows.
 */
#include "codecs/video/h261/conversion.h"

#include "codecs/video/h261/sample_rows.h"
#include "codecs/video/h261/shared_tables.h"

namespace ferrolink::h261 {
namespace {

// Two rows of the picture, which share one of chrominance.
struct RowPair {
  const uint8_t* luma[2];
  const uint8_t* cb;
  const uint8_t* cr;
  uint8_t* pixels[2];
};

// `y` must be even, or the pair would straddle two chrominance rows. The planes advance by the
// picture's width, the pixels by the area's own row length. At y = 2 in a picture 352 wide,
// luminance starts at 704 and chrominance at 176.
RowPair RowPairAt(const H261Frame& frame, int picture_width, DestinationArea area, int y) {
  const uint8_t* luma = frame.luma + y * picture_width;
  const int chroma_offset = y / 2 * (picture_width / 2);
  uint8_t* pixels = area.base + y * area.row_bytes;
  return {{luma, luma + picture_width},
          frame.cb + chroma_offset,
          frame.cr + chroma_offset,
          {pixels, pixels + area.row_bytes}};
}

void PackRows(RowPair rows, int width, uint8_t chroma_flip) {
  constexpr int kPixelBytes = 2, kStep = kVectorBytes;
  int x = 0;
  for (; x + kStep <= width; x += kStep) {
    // Eight samples of each plane become Cb, Cr pairs, enough for sixteen pixels. Interleaving
    // luminance with these gives Y, Cb, Y, Cr.
    const __m128i chroma = Replicate(chroma_flip) ^ _mm_unpacklo_epi8(_mm_loadu_si64(rows.cb + x / 2),
                                                                      _mm_loadu_si64(rows.cr + x / 2));
    for (int row = 0; row < 2; ++row) {
      const __m128i luma = LoadVector(rows.luma[row] + x);
      uint8_t* to = rows.pixels[row] + x * kPixelBytes;
      StoreVector(to, _mm_unpacklo_epi8(luma, chroma));
      StoreVector(to + kVectorBytes, _mm_unpackhi_epi8(luma, chroma));
    }
  }
  // Takes the pairs that do not fill a vector: at width 350 the loop above stops at 336, and seven
  // pairs remain.
  for (; x + 2 <= width; x += 2) {
    const uint8_t cb = rows.cb[x / 2] ^ chroma_flip, cr = rows.cr[x / 2] ^ chroma_flip;
    for (int row = 0; row < 2; ++row)
      StoreNative(rows.pixels[row] + x * kPixelBytes,
                  std::array{rows.luma[row][x], cb, rows.luma[row][x + 1], cr});
  }
}

// What the chrominance adds to the luminance of eight pixels.
struct ColorOffsets {
  SampleRow red, green, blue;
};

// Each of the four samples serves two pixels.
ColorOffsets OffsetsOf(const uint8_t* cb, const uint8_t* cr) {
  const auto look_up = [](const uint32_t* table, const uint8_t* samples) {
    // A 32-bit entry fills two 16-bit lanes, so four samples give the offsets of eight pixels
    // without a shuffle.
    return SampleRow(
        _mm_setr_epi32(static_cast<int32_t>(table[samples[0]]), static_cast<int32_t>(table[samples[1]]),
                       static_cast<int32_t>(table[samples[2]]), static_cast<int32_t>(table[samples[3]])));
  };
  const H261ColorTables& tables = kSharedTables.colors;
  // Both chrominance parts lower green, so their sum is negated.
  return {look_up(tables.cr_to_red, cr), -(look_up(tables.cb_to_green, cb) + look_up(tables.cr_to_green, cr)),
          look_up(tables.cb_to_blue, cb)};
}

// Clipping happens after the addition, so luminance 250 with an offset of 20 ends as 255 instead
// of wrapping.
void StoreColors(uint8_t* to, SampleRow luma, const ColorOffsets& offsets) {
  const __m128i zero_and_green = Clip(SampleRow{}, luma + offsets.green);
  const __m128i red_and_blue = Clip(luma + offsets.red, luma + offsets.blue);
  // Interleaving bytes gives pairs of 0, R here and of G, B in the next line. Interleaving those
  // pairs as 16-bit units then yields 0, R, G, B for each pixel.
  const __m128i first_halves = _mm_unpacklo_epi8(zero_and_green, red_and_blue);
  const __m128i second_halves = _mm_unpackhi_epi8(zero_and_green, red_and_blue);
  StoreVector(to, _mm_unpacklo_epi16(first_halves, second_halves));
  StoreVector(to + kVectorBytes, _mm_unpackhi_epi16(first_halves, second_halves));
}

void ColorRows(RowPair rows, int width) {
  for (int x = 0; x + kBlockSize <= width; x += kBlockSize) {
    const ColorOffsets offsets = OffsetsOf(rows.cb + x / 2, rows.cr + x / 2);
    for (int row = 0; row < 2; ++row)
      StoreColors(rows.pixels[row] + x * sizeof(uint32_t), LoadSamples(rows.luma[row] + x), offsets);
  }
}

}  // namespace

void H261ConvertToYuvs(const H261Frame& frame, int picture_width, DestinationArea area, PixelFormat format) {
  // Flipping the top bit turns samples centred on 128 into signed ones centred on 0: 130 becomes
  // 2, and 100 becomes -28.
  const uint8_t chroma_flip = format == kFormatYUVU ? kNeutralChroma : 0;
  for (int y = 0; y + 2 <= area.height; y += 2)
    PackRows(RowPairAt(frame, picture_width, area, y), area.width, chroma_flip);
}

void H261ConvertToRGB32(const H261Frame& frame, int picture_width, DestinationArea area) {
  // Rounds the height down to whole tiles, so 150 rows give 144; ColorRows does the same for the
  // width.
  for (int y = 0; y < area.height / kBlockSize * kBlockSize; y += 2)
    ColorRows(RowPairAt(frame, picture_width, area, y), area.width);
}

}  // namespace ferrolink::h261
