// Draws one picture onto another, whatever their formats.
#pragma once

#include <optional>

#include "host/imaging/pixel_view.h"
#include "host/imaging/region.h"

namespace ferrolink::host {

struct Composition {
  std::optional<Rect16> source_rect;   // All of the source when absent.
  Matrix3x3 matrix = kIdentityMatrix;  // From the source's coordinates to the destination's.
  TransferMode mode = kModeCopy;       // An unknown mode copies.
  // The source's weight in the two blend modes, the colour left out in the transparent mode, and the colour
  // that the source is premultiplied with in `kModePremulColorAlpha`.
  ColorRGB16 color = {};
  const Region* clip = nullptr;  // In the destination's coordinates.
};

// A destination pixel takes the source pixel under its centre. The two must not share memory.
void Compose(const PixelView& source, const PixelView& destination, const Composition& how = {});

// The source pixel that `Compose` takes for a destination pixel; nothing when that lies outside
// `source_rect`.
std::optional<Point16> SourcePixelAt(const Matrix3x3& matrix, Rect16 source_rect, Point16 point);

// The rectangle is cut to the destination's bounds.
void Fill(const PixelView& destination, Rect16 rect, Argb color);

}  // namespace ferrolink::host
