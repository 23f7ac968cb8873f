// Reads a `CurvePath` that `HoldsCurvePath` has passed, as contours and as segments.
#pragma once

#include "codecs/curve/quadratics.h"
#include "frame/records/curves.h"

namespace ferrolink::curve {

inline FixedXY LoadPoint(const uint8_t* from) {
  return {static_cast<Fixed16>(LoadBig32(from)), static_cast<Fixed16>(LoadBig32(from + sizeof(Fixed16)))};
}

inline void StorePoint(uint8_t* to, FixedXY point) {
  StoreBig32(to, point.x);
  StoreBig32(to + sizeof(Fixed16), point.y);
}

struct Contour {
  explicit Contour(const uint8_t* bytes)
      : count(LoadBig32(bytes)), bits(bytes + kPathCountBytes), points(bits + ControlBytes(count)) {}

  const uint8_t* PointAddress(size_t index) const { return points + index * kPathPointBytes; }
  FixedXY Point(size_t index) const { return LoadPoint(PointAddress(index)); }
  bool IsControl(size_t index) const { return BitAt(bits, index); }

  uint32_t count;
  const uint8_t* bits;
  const uint8_t* points;
};

// for (const Contour contour : Contours(path)). A null path has none.
class Contours {
 public:
  explicit Contours(const uint8_t* path)
      : next_(path ? path + kPathCountBytes : nullptr), left_(path ? LoadBig32(path) : 0) {}

  Contours begin() const { return *this; }
  std::nullptr_t end() const { return nullptr; }
  bool operator==(std::nullptr_t) const { return left_ == 0; }
  Contour operator*() const { return Contour(next_); }
  void operator++() {
    next_ += ContourBytes(LoadBig32(next_));
    --left_;
  }

 private:
  const uint8_t* next_;
  uint32_t left_;
};

// A line has its end for a control point.
struct Segment : Quadratic {
  bool is_line;
};

enum class Closing : bool { kOpen, kClosed };

// Calls `visit` with each segment until it answers true, and answers whether it did. Two control points in
// a row imply a point on the curve midway between them.
template <class Visit>
bool ForEachSegment(const Contour& contour, Closing closing, Visit visit) {
  if (contour.count == 0) return false;
  size_t next = 0, end = contour.count;
  FixedXY start = contour.Point(0);
  if (!contour.IsControl(0)) {
    ++next;
  } else if (!contour.IsControl(end - 1)) {
    start = contour.Point(--end);
  } else {
    start = MidpointOf(contour.Point(end - 1), start);
  }

  for (FixedXY from = start;;) {
    Segment segment = {{from, start, start}, true};
    bool closes = next == end;
    if (!closes) {
      segment.control = segment.end = contour.Point(next);
      segment.is_line = !contour.IsControl(next++);
    }
    if (!segment.is_line) {
      closes = next == end;
      if (closes) {
        segment.end = start;
      } else if (contour.IsControl(next)) {
        segment.end = MidpointOf(segment.control, contour.Point(next));
      } else {
        segment.end = contour.Point(next++);
      }
    }
    if (closes && closing == Closing::kOpen) return false;
    if (visit(segment)) return true;
    if (closes) return false;
    from = segment.end;
  }
}

}  // namespace ferrolink::curve
