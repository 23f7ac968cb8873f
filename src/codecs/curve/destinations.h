// A row of each kind of destination, as the span writers see it.
#pragma once

#include "codecs/curve/span_writers.h"
#include "frame/pixel_formats.h"
#include "frame/pixel_rows.h"

namespace ferrolink::curve {

// Direct and indexed rows offer the same operations, so a span writer can be written once for
// both. ColorFor turns an ARGB colour into the row's working form, which Load, Store, Fill and
// Blend then share: 555 for 16-bit pixels, ARGB for other direct ones and a palette index for the
// rest. Positions are not checked against the row's width, so callers must keep them inside it.
inline Color8 ChannelsOf(uint32_t argb) { return ToBGRA::ToColor(argb); }

// Coverage as a weight from 0 to 256.
inline constexpr uint32_t kFullWeight = 256;
// Rounds to the nearest step: 0x8000 gives 128, and 0x10000 gives 256, at which the colour
// underneath vanishes entirely.
constexpr uint32_t WeightOf(Fixed16 coverage) { return (coverage + 0x80) >> 8; }

// Blends the channels under a mask, which leaves eight clear bits above each.
constexpr uint32_t BlendChannels(uint32_t under, uint32_t over, uint32_t weight, uint32_t mask) {
  // The two weights add up to 256, so a channel's sum grows by eight bits at most and cannot reach
  // the next channel in the mask.
  return ((under & mask) * (kFullWeight - weight) + (over & mask) * weight) >> 8 & mask;
}

template <class Format>
struct DirectRow {
  using Pixel = typename Format::Pixel;
  static constexpr bool kIs16Bit = Is16BitFormat<Format>;
  static constexpr uint32_t kSpace = kIs16Bit ? kSpaceOf16BitPixels : kSpaceOf32BitPixels;

  DirectRow(const CurveSpanState& state, int row) : bytes(state.base + row * state.row_bytes) {}

  static Pixel PixelOf(uint32_t color) {
    if constexpr (kIs16Bit) return Format::From555(static_cast<Color555>(color));
    return Format::FromColor(ChannelsOf(color));
  }
  uint8_t* Address(int x) const { return bytes + x * ptrdiff_t{sizeof(Pixel)}; }

  uint32_t Load(int x) const {
    const auto pixel = LoadNative<Pixel>(Address(x));
    return kIs16Bit ? Format::To555(pixel) : ToBGRA::FromColor(Format::ToColor(pixel));
  }
  void Store(int x, uint32_t color) const { StoreNative(Address(x), PixelOf(color)); }
  void Fill(int x, int end, uint32_t color) const { FillPixels(Address(x), PixelOf(color), end - x); }

  static uint32_t ColorFor(uint32_t argb, int) {
    // The top bit of alpha becomes bit 15, above the three colour channels.
    return kIs16Bit ? (argb >> 31 << 15) | NarrowTo555(ChannelsOf(argb)) : argb;
  }

  static uint32_t Blend(uint32_t under, uint32_t over, Fixed16 coverage) {
    const uint32_t weight = WeightOf(coverage);
    // Neighbouring 555 channels have no clear bits between them, so each is blended alone. ARGB
    // bytes go in pairs, alpha and green being shifted down first and back afterwards.
    if constexpr (kIs16Bit) {
      return BlendChannels(under, over, weight, 0x7C00) | BlendChannels(under, over, weight, 0x03E0) |
             BlendChannels(under, over, weight, 0x001F);
    }
    constexpr uint32_t kEvenBytes = 0x00FF00FF;
    return BlendChannels(under, over, weight, kEvenBytes) |
           BlendChannels(under >> 8, over >> 8, weight, kEvenBytes) << 8;
  }

  uint8_t* bytes;
};

// The leftmost pixel of a byte is in its highest bits.
template <int kBits>
struct IndexedRow {
  static constexpr uint32_t kSpace = kSpaceNone;
  static constexpr uint32_t kIndexMask = (1 << kBits) - 1;
  static constexpr int kPerByte = 8 / kBits;

  IndexedRow(const CurveSpanState& state, int y)
      : bytes(state.base + y * state.row_bytes),
        row(y),
        inverse(state.inverse_table),
        table(state.color_table) {}

  uint8_t& ByteAt(int x) const { return bytes[x * kBits >> 3]; }
  // With four bits, pixel 3 starts at bit 12, which is byte 1 with a shift of 0, its low half.
  static int ShiftAt(int x) { return 8 - kBits - (x * kBits & 7); }

  uint32_t Load(int x) const { return ByteAt(x) >> ShiftAt(x) & kIndexMask; }
  void Store(int x, uint32_t color) const {
    ByteAt(x) =
        static_cast<uint8_t>((ByteAt(x) & ~(kIndexMask << ShiftAt(x))) | (color & kIndexMask) << ShiftAt(x));
  }
  void Fill(int x, int end, uint32_t color) const {
    while (x < end && x % kPerByte != 0) Store(x++, color);
    while (x < end && end % kPerByte != 0) Store(--end, color);
    // Both ends now lie on byte boundaries. The colour's low byte is written whole, so below eight
    // bits it must repeat the index for each pixel, as 0x55 does for index 5 of four bits. Store
    // masks the repeats away.
    if (x < end) FillPixels(&ByteAt(x), static_cast<uint8_t>(color), (end - x) / kPerByte);
  }

  uint32_t IndexFor(Color8 color, int phase) const {
    // Dropping the lowest 555 bit makes two neighbouring blues share an entry; the phase picks one
    // of its bytes.
    return inverse->Entries()[(NarrowTo555(color) >> 1) * ColorLookupRecord::kEntryBytes + phase];
  }
  uint32_t ColorFor(uint32_t argb, int x) const { return IndexFor(ChannelsOf(argb), DitherPhase(x, row)); }

  ColorRGB16 ColorOf(uint32_t index) const {
    // An index past the palette's end counts as black.
    return static_cast<int>(index) < table->Count() ? table->Entries()[index].color : ColorRGB16{};
  }
  uint32_t Blend(uint32_t under, uint32_t over, Fixed16 coverage) const {
    const int weight = RoundToPixel(MulFixedToWide(UINT8_MAX, coverage));
    const auto mix = [weight](int a, int b) {
      // The weights add up to 255 and the components have 16 bits, so the shift leaves a byte:
      // 65535 at full weight gives 254.
      return static_cast<uint8_t>((a * (UINT8_MAX - weight) + b * weight) >> 16);
    };
    const ColorRGB16 a = ColorOf(under), b = ColorOf(over & kIndexMask);
    // The phase is fixed at 0, so blended pixels are not dithered by position as those of ColorFor
    // are.
    return IndexFor({0, mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)}, 0);
  }

  uint8_t* bytes;
  int row;
  const ColorLookupRecord* inverse;
  const PaletteRecord* table;
};

}  // namespace ferrolink::curve
