/*
 * Measures pixel formats and translates between a `PixelView` and the pixel map records that
 * codecs are given. The pixels stay where they are: a view and its map share the same base
 * address. Reading colours is left to `RowReader` and `RGBRows`.
 */
#include "host/imaging/pixel_view.h"

#include <algorithm>

#include "frame/records/byte_order.h"
#include "host/imaging/pixel_rows.h"

namespace ferrolink::host {
namespace {

constexpr uint16_t kRowBytesMask = 0x3FFF;
constexpr uint16_t kPixelMapFlag = 0x8000;

}  // namespace

int16_t PixelSizeOfFormat(PixelFormat format) {
  switch (format) {
    case kFormatB555:
    case kFormatL555:
    case kFormatL565:
    case kFormatYUVS:
    case kFormatYUVU: return 16;
    case kFormatRGB:
    case kFormatBGR: return 24;
    case kFormatARGB:
    case kFormatBGRA:
    case kFormatABGR:
    case kFormatRGBA: return 32;
    default: return IsIndexed(format) ? BitsOfDepth(format) : 0;
  }
}

// Writes one entry and moves the caller's cursor past it, so the list needs room for it. A
// preferred format of another size is replaced by the plain pixel size.
void AddPreferredPixelFormat(int16_t pixel_size, PixelFormat** cursor, PixelFormat preferred) {
  *(*cursor)++ = PixelSizeOfFormat(preferred) == pixel_size ? preferred : pixel_size;
}

int PackedRowBytes(PixelFormat format, int width) {
  // Five pixels of 4:2:2 count as six and take 12 bytes; ten 1-bit pixels take 2.
  return DivideRoundingUp((IsPacked422(format) ? RoundUp(width, 2) : width) * PixelSizeOfFormat(format), 8);
}

int32_t PixelMapRowBytes(const PixelMapRecord* pixel_map) {
  // The record's own field keeps only 14 bits, so that 20000 would read back as 3616. `PixelMapOf`
  // therefore stores the whole number in `host1`, and a 0 there means that only the field was
  // filled in.
  const auto whole = LoadNative<int32_t>(pixel_map->host1);
  return whole ? whole : pixel_map->row_bytes_and_flags & kRowBytesMask;
}

PixelMapRecord PixelMapOf(const PixelView& view) {
  PixelMapRecord map = {
      .base = view.base,
      .row_bytes_and_flags = static_cast<uint16_t>(kPixelMapFlag | (view.row_bytes & kRowBytesMask)),
      .bounds = view.bounds,
      .pixel_size = PixelSizeOfFormat(view.format),
      .pixel_format = view.format,
  };
  StoreNative(map.host1, static_cast<int32_t>(view.row_bytes));
  return map;
}

PixelView PixelView::Of(const PixelMapRecord& map) {
  return {map.base, PixelMapRowBytes(&map), map.bounds, map.Format(),
          map.color_table ? *map.color_table : nullptr};
}

Colors PixelView::IndexColors() const {
  if (!table || !IsIndexed(format)) return StandardColors(format);
  Colors colors(size_t{1} << BitsOfDepth(format));
  // A table may be shorter or longer than the format's range; surplus entries are ignored.
  const int count = std::min(table->Count(), static_cast<int>(colors.size()));
  for (int i = 0; i < count; ++i) colors[i] = table->Entries()[i].color;
  return colors;
}

Argb PixelView::At(int x, int y) const {
  Argb color;
  RowReader(*this).Read(x, y, {&color, 1});
  return color;
}

std::vector<uint8_t> PixelView::ToRGB() const {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(PackedRowBytes(kFormatRGB, bounds.Width())) * bounds.Height());
  RGBRows rows(*this);
  for (int y = bounds.top; y < bounds.bottom; ++y) std::ranges::copy(rows.Row(y), std::back_inserter(rgb));
  return rgb;
}

}  // namespace ferrolink::host
