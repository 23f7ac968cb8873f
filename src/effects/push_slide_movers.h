// The movers of push and slide: whole pixels, 2 or 4 bytes each, copied from two pictures at offsets into
// the destination rectangle, the new picture over the old, and the destination left where neither lies.
#pragma once

#include <algorithm>
#include <cstring>

#include "effects/push_slide_motion.h"
#include "frame/pixel_rows.h"

namespace ferrolink::effects {

// A source's pixels; rows and columns beyond it are never read.
struct MoverSource {
  const uint8_t* base = nullptr;  // Null for none.
  int32_t row_bytes = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct MoverDestination {
  uint8_t* first_pixel;  // Of the rectangle.
  int32_t row_bytes;
  int32_t width;
  int32_t height;
};

namespace detail {

// A range [begin, end) of columns or rows, clipped to [0, size).
struct Span {
  int32_t begin = 0;
  int32_t end = 0;

  bool Holds(int32_t at) const { return at >= begin && at < end; }
};

// Where a picture of `extent` pixels placed at `at` lies along a side of `size` pixels.
inline Span Covered(int32_t at, int32_t extent, int32_t size) {
  const auto begin = static_cast<int32_t>(std::clamp<int64_t>(at, 0, size));
  const auto end = static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} + extent, 0, size));
  return {begin, std::max(begin, end)};
}

// What a picture covers of the destination: the same columns on every row that it reaches.
struct Cover {
  Span columns;
  Span rows;

  Cover(const MoverSource& source, PictureOffset at, const MoverDestination& destination) {
    if (!source.base) return;
    columns = Covered(at.x, source.width, destination.width);
    rows = Covered(at.y, source.height, destination.height);
  }

  Span On(int32_t y) const { return rows.Holds(y) ? columns : Span{}; }
};

// Copies a stretch of a row from another picture. Long stretches go in vectors loaded at any alignment and
// stored at the destination's: the C library's `memcpy` gives a copy of a few kilobytes to a string
// instruction, which on some processors runs at half speed unless source and destination are aligned alike,
// and a push or a slide shifts its pictures by any number of pixels. Stores that overlap those before them
// spare loops over the bytes before the first boundary and after the last.
inline void CopyStretch(uint8_t* to, const uint8_t* from, size_t bytes) {
  constexpr size_t kStep = 4 * kVectorBytes;
  if (bytes < kStep) return CopyPixels(to, from, bytes);
  const auto copy_four = [&](size_t at) {
    const __m128i v0 = LoadVector(from + at), v1 = LoadVector(from + at + kVectorBytes),
                  v2 = LoadVector(from + at + 2 * kVectorBytes),
                  v3 = LoadVector(from + at + 3 * kVectorBytes);
    StoreVector(to + at, v0);
    StoreVector(to + at + kVectorBytes, v1);
    StoreVector(to + at + 2 * kVectorBytes, v2);
    StoreVector(to + at + 3 * kVectorBytes, v3);
  };
  // The first four at any alignment; then four at a time from a 16-byte boundary of the destination within
  // those first four.
  copy_four(0);
  const size_t last = bytes - kStep;
  for (size_t at = kStep - reinterpret_cast<uintptr_t>(to) % kVectorBytes; at < last; at += kStep) {
    copy_four(at);
  }
  copy_four(last);
}

template <int kPixelBytes>
void CopySpan(uint8_t* row, const MoverSource& source, PictureOffset at, int32_t y, int32_t begin,
              int32_t end) {
  if (begin >= end) return;
  const uint8_t* from =
      source.base + ptrdiff_t{y - at.y} * source.row_bytes + ptrdiff_t{begin - at.x} * kPixelBytes;
  CopyStretch(row + ptrdiff_t{begin} * kPixelBytes, from, static_cast<size_t>(end - begin) * kPixelBytes);
}

}  // namespace detail

template <int kPixelBytes>
void MovePictures(const MoverDestination& destination, const MoverSource& old_picture,
                  const MoverSource& new_picture, const EffectPlacement& placement) {
  // The offsets hold for the whole frame, so the columns that each picture covers are found once.
  const detail::Cover new_cover(new_picture, placement.new_picture, destination);
  const detail::Cover old_cover(old_picture, placement.old_picture, destination);
  for (int32_t y = 0; y < destination.height; ++y) {
    uint8_t* row = destination.first_pixel + ptrdiff_t{y} * destination.row_bytes;
    const detail::Span over = new_cover.On(y);
    const detail::Span under = old_cover.On(y);
    // The old picture shows on either side of the new. The stretches are disjoint, and go from left to
    // right, in the order of memory.
    const int32_t left_end = over.begin < over.end ? std::min(under.end, over.begin) : under.end;
    detail::CopySpan<kPixelBytes>(row, old_picture, placement.old_picture, y, under.begin, left_end);
    detail::CopySpan<kPixelBytes>(row, new_picture, placement.new_picture, y, over.begin, over.end);
    if (over.begin < over.end) {
      detail::CopySpan<kPixelBytes>(row, old_picture, placement.old_picture, y,
                                    std::max(under.begin, over.end), under.end);
    }
  }
}

inline constexpr auto PushSlideMove16 = MovePictures<2>;
inline constexpr auto PushSlideMove32 = MovePictures<4>;

}  // namespace ferrolink::effects
