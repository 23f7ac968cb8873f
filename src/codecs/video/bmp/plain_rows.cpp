/*
 * Chooses a function that turns one stored row into destination pixels, and packs it together with
 * the tables it needs. Indexes are copied, 555 and 565 pixels stay at 16 bits, and all other
 * pixels become four bytes. `DrawPlainRows` makes one converter for a frame and passes it back to
 * its own `convert` for each row, which is how the bit-field code reaches its tables.
 */
#include "codecs/video/bmp/plain_rows.h"

#include <tmmintrin.h>

#include <algorithm>

#include "frame/pixel_formats.h"
#include "frame/pixel_rows.h"
#include "frame/records/cpu.h"

namespace ferrolink::bmp {
namespace {

template <int kBits>
void CopyIndexes(const RowConverter&, uint8_t* to, const uint8_t* from, int width) {
  // Counted in bits because a row may end inside a byte: 5 pixels of 4 bits are 20 bits.
  CopyLeadingBits(to, from, width * kBits);
}

template <class Source>
void ConvertTo16(const RowConverter&, uint8_t* to, const uint8_t* from, int width) {
  for (int x = 0; x < width; ++x) StoreBig16(to + 2 * x, Source::To555(LoadLittle16(from + 2 * x)));
}

template <int kBytes>
uint32_t LoadPixel(const uint8_t* from) {
  if constexpr (kBytes == 2) return LoadLittle16(from);
  // Put together from two loads, so that the last pixel of a row reads nothing after it. Bytes 10
  // 20 30 give 0x302010, which `ReverseBytes` stores as 00 30 20 10.
  if constexpr (kBytes == 3) return LoadLittle16(from) | uint32_t{from[2]} << 16;
  if constexpr (kBytes == 4) return LoadLittle32(from);
}

// B, G, R and perhaps A become A, R, G, B.
template <int kBytes>
void ReverseBytes(const RowConverter&, uint8_t* to, const uint8_t* from, int width) {
  for (int x = 0; x < width; ++x) StoreBig32(to + 4 * x, LoadPixel<kBytes>(from + kBytes * x));
}

template <int kBytes>
[[gnu::target("ssse3")]] void ReverseBytesSSSE3(const RowConverter& self, uint8_t* to, const uint8_t* from,
                                                int width) {
  // An index of -1 makes the shuffle write a zero, here the alpha that 24-bit pixels lack.
  const __m128i order = kBytes == 3 ? _mm_setr_epi8(-1, 2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9)
                                    : _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  // A load takes 16 bytes even where only 12 are used, so the bytes left decide, not the pixels.
  // With three bytes a pixel, 6 pixels (18 bytes) allow one round, while 5 (15 bytes) go to the
  // plain loop.
  for (; width * kBytes >= int{kVectorBytes}; width -= 4, from += 4 * kBytes, to += kVectorBytes) {
    StoreVector(to, _mm_shuffle_epi8(LoadVector(from), order));
  }
  ReverseBytes<kBytes>(self, to, from, width);
}

template <int kBytes>
void ConvertBitFields(const RowConverter& self, uint8_t* to, const uint8_t* from, int width) {
  for (int x = 0; x < width; ++x) {
    const uint32_t pixel = LoadPixel<kBytes>(from + kBytes * x);
    const auto take = [pixel](const ChannelScale& field) {
      // A channel without a field has a mask of 0 and a zeroed table, so it comes out as 0.
      return field.scaled[pixel >> field.shift & field.mask];
    };
    StoreNative(to + 4 * x,
                To32::FromColor({take(self.alpha), take(self.red), take(self.green), take(self.blue)}));
  }
}

// Keeps the top eight bits of a wider field and rounds to the nearest value. For 0x07E0 there are
// 6 bits, the shift is 32 - 21 - 6 = 5 and the mask 63; a value of 32 becomes (8160 + 31) / 63 =
// 130, and 63 becomes 255.
ChannelScale ScaleOf(uint32_t field) {
  if (field == 0) return {};
  const int bits = std::min(std::popcount(field), 8);
  ChannelScale scale = {.shift = 32 - std::countl_zero(field) - bits, .mask = (1u << bits) - 1};
  for (uint32_t value = 0; value <= scale.mask; ++value) {
    scale.scaled[value] = static_cast<uint8_t>((value * 255 + scale.mask / 2) / scale.mask);
  }
  return scale;
}

template <int kBytes>
RowConverter BitFieldConverter(const ChannelMasks& masks) {
  return {ConvertBitFields<kBytes>, ScaleOf(masks.red), ScaleOf(masks.green), ScaleOf(masks.blue),
          ScaleOf(masks.alpha)};
}

template <int kBytes>
RowConverter TrueColorConverter(const DataForm& form) {
  if (form.HasMasks()) return BitFieldConverter<kBytes>(form.masks);
  return {HasSSSE3() ? ReverseBytesSSSE3<kBytes> : ReverseBytes<kBytes>};
}

}  // namespace

RowConverter MakeRowConverter(const DataForm& form) {
  switch (form.bits) {
    case 1: return {CopyIndexes<1>};
    case 4: return {CopyIndexes<4>};
    case 8: return {CopyIndexes<8>};
    case 16:
      if (form.Is565()) return {ConvertTo16<ToL565>};
      // Other masks widen 16-bit pixels to 32 bits. This must agree with `DataForm::PixelSize`,
      // against which `DrawFrame` checks the destination.
      return form.HasMasks() ? BitFieldConverter<2>(form.masks) : RowConverter{ConvertTo16<ToL555>};
    case 24: return TrueColorConverter<3>(form);
    default: return TrueColorConverter<4>(form);
  }
}

}  // namespace ferrolink::bmp
