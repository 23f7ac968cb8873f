// A set of pixels: a rectangle, or a one-bit mask within one.
#pragma once

#include <functional>
#include <vector>

#include "host/owners.h"

namespace ferrolink::host {

constexpr bool Contains(Rect16 rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

constexpr bool Encloses(Rect16 outer, Rect16 inner) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

// All zero when they do not meet.
inline Rect16 Intersection(Rect16 a, Rect16 b) {
  IntersectRects(&a, &b, &a);
  return a;
}

class Region {
 public:
  explicit Region(Rect16 bounds = {}) : bounds_(bounds) {}
  // Always a mask, whatever `contains` answers.
  Region(Rect16 bounds, const std::function<bool(int x, int y)>& contains);

  // To and from the form that components get. The block is null when memory is short.
  static Region Of(RegionHandle region);
  UniqueBlock<RegionRecord> ToBlock() const;

  Rect16 Bounds() const { return bounds_; }
  bool IsRectangle() const { return bits_.empty(); }
  bool Contains(int x, int y) const;

  // The bits of a mask, in rows of whole 32-bit words. They stay the region's.
  MaskBitmapRecord Bitmap();
  void ClearMask();

 private:
  size_t RowBytes() const;

  Rect16 bounds_ = {};
  std::vector<uint8_t> bits_;
};

}  // namespace ferrolink::host
