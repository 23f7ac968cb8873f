// Walks the tree of cells into which a plane is cut.
#pragma once

#include "codecs/video/indeo3/cells.h"
#include "codecs/video/indeo3/planes.h"

namespace ferrolink::indeo3 {

// Which earlier samples have gone into a plane.
struct Ancestry {
  bool reference = false;
  bool own = false;  // Some were left as they were.
};

// `data` start at the count of motion vectors; `reference` has the size of `plane`. Answers
// `ErrNotImplemented` at the first cell that needs tables when there are none. Adds to `ancestry`.
ResultCode Indeo3DecodePlane(const Plane& plane, const Plane& reference, int strip_width, ByteSpan data,
                             const BookChoice& books, Ancestry& ancestry);

}  // namespace ferrolink::indeo3
