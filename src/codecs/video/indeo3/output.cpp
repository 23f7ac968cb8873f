/*
 * Interleaves planar samples into bytes in the order y, u, y, v, repeating each chroma sample over
 * four pixels and four lines. Whole vectors are drawn first and the rest of the row in pairs, with
 * the same doubling and sign flip on both paths.
 */
#include "codecs/video/indeo3/output.h"

#include "frame/pixel_rows.h"

namespace ferrolink::indeo3 {
namespace {

// These are the top bits of u and v. A middle sample of 0x40 doubles to 0x80, which the flip turns
// into 0, the middle of a signed range.
constexpr uint32_t kChromaSignBits = 0x80008000;  // Of a pair of pixels.

// Seven-bit samples are doubled by a shift of the whole word.
void DrawRow(uint8_t* to, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint32_t flip) {
  // The shift works on 16-bit lanes, so bit 7 of each sample must be clear or it would spill into
  // the next byte.
  const auto store = [flips = Replicate(flip)](uint8_t* at, __m128i samples) {
    StoreVector(at, _mm_slli_epi16(samples, 1) ^ flips);
  };
  int x = 0;
  for (; x + int{kVectorBytes} <= width; x += kVectorBytes) {
    const __m128i luma = LoadVector(y + x);
    // Sixteen pixels take four samples each of u and v. They become u0 v0 u1 v1, and then u0 v0 u0
    // v0 u1 v1 u1 v1, which is one u and one v for each pair of pixels.
    const __m128i per_four = _mm_unpacklo_epi8(_mm_cvtsi32_si128(LoadNative<int32_t>(u + x / kChromaStep)),
                                               _mm_cvtsi32_si128(LoadNative<int32_t>(v + x / kChromaStep)));
    const __m128i per_pair = _mm_unpacklo_epi16(per_four, per_four);
    store(to + 2 * x, _mm_unpacklo_epi8(luma, per_pair));
    store(to + 2 * x + kVectorBytes, _mm_unpackhi_epi8(luma, per_pair));
  }
  // An odd width reads one luma sample past the picture. The plane has it, as its width is rounded
  // up to a multiple of 4: 5 pixels lie in a row of 8.
  for (; x < width; x += 2) {
    const uint32_t pair = y[x] | u[x / kChromaStep] << 8 | y[x + 1] << 16 | v[x / kChromaStep] << 24;
    StoreLittle32(to + 2 * x, pair << 1 ^ flip);
  }
}

}  // namespace

void DrawPlanes(const PlaneSet& planes, const PictureRows& rows, PixelFormat format) {
  const uint32_t flip = format == kFormatYUVU ? kChromaSignBits : 0;
  for (int y = 0; y < rows.height; ++y) {
    DrawRow(rows.Row(y), planes.y.At(0, y), planes.u.At(0, y / kChromaStep), planes.v.At(0, y / kChromaStep),
            rows.width, flip);
  }
}

}  // namespace ferrolink::indeo3
