// Pixels of any format that lie in someone else's memory.
#pragma once

#include "host/imaging/color_tables.h"

namespace ferrolink::host {

// A colour as 0xAARRGGBB.
using Argb = uint32_t;
inline constexpr Argb kOpaque = 0xFF000000;

constexpr Argb MakeArgb(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 0xFF) {
  return alpha << 24 | red << 16 | green << 8 | blue;
}
constexpr Argb ToArgb(ColorRGB16 color) {
  return MakeArgb(color.red >> 8, color.green >> 8, color.blue >> 8);
}
constexpr int AlphaOf(Argb color) { return color >> 24; }
constexpr int RedOf(Argb color) { return color >> 16 & 0xFF; }
constexpr int GreenOf(Argb color) { return color >> 8 & 0xFF; }
constexpr int BlueOf(Argb color) { return color & 0xFF; }

// To and from x-5-5-5. A 5-bit channel c becomes 8c + c / 4.
constexpr uint16_t To555(Argb color) {
  return (color >> 9 & 0x7C00) | (color >> 6 & 0x3E0) | (color >> 3 & 0x1F);
}
constexpr Argb From555(uint32_t pixel) {
  const uint32_t high = (pixel & 0x7C00) << 9 | (pixel & 0x3E0) << 6 | (pixel & 0x1F) << 3;
  return kOpaque | high | (high >> 5 & 0x070707);
}

constexpr bool IsPacked422(PixelFormat format) { return format == kFormatYUVS || format == kFormatYUVU; }

// The bytes that `width` pixels take; a 4:2:2 row holds whole pairs.
int PackedRowBytes(PixelFormat format, int width);

struct PixelView {
  uint8_t* base = nullptr;
  ptrdiff_t row_bytes = 0;
  Rect16 bounds = {};
  PixelFormat format = 0;
  const PaletteRecord* table = nullptr;  // Null for the format's standard colours.
  bool opaque = false;                   // The alpha bytes mean nothing, as after a 24-bit frame.

  // Holds while the map's colour table stays where it is, which that of a world always does.
  static PixelView Of(const PixelMapRecord& map);

  uint8_t* Row(int y) const { return base + (y - bounds.top) * row_bytes; }

  // One colour for every index of the format, black where the table ends early. Nothing unless indexed.
  Colors IndexColors() const;

  // A format without alpha reads as opaque. For one pixel; `RowReader` is for many.
  Argb At(int x, int y) const;

  // Red, green and blue bytes, top row first, without gaps.
  std::vector<uint8_t> ToRGB() const;
};

// A map of the view's pixels, without a colour table.
PixelMapRecord PixelMapOf(const PixelView& view);

}  // namespace ferrolink::host
