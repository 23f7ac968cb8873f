// The movers of push and slide: whole pixels, 2 or 4 bytes each, copied from two pictures at offsets into
// the destination rectangle, the new picture over the old, and the destination left where neither lies.
#pragma once

#include <algorithm>
#include <cstring>

#include "effects/push_slide_motion.h"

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

template <int kPixelBytes>
void CopySpan(uint8_t* row, const MoverSource& source, PictureOffset at, int32_t y, int32_t begin,
              int32_t end) {
  if (begin >= end) return;
  const uint8_t* from =
      source.base + ptrdiff_t{y - at.y} * source.row_bytes + ptrdiff_t{begin - at.x} * kPixelBytes;
  std::memcpy(row + ptrdiff_t{begin} * kPixelBytes, from, static_cast<size_t>(end - begin) * kPixelBytes);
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
    detail::CopySpan<kPixelBytes>(row, new_picture, placement.new_picture, y, over.begin, over.end);
    // The old picture shows on either side of the new.
    const int32_t left_end = over.begin < over.end ? std::min(under.end, over.begin) : under.end;
    detail::CopySpan<kPixelBytes>(row, old_picture, placement.old_picture, y, under.begin, left_end);
    if (over.begin < over.end) {
      detail::CopySpan<kPixelBytes>(row, old_picture, placement.old_picture, y,
                                    std::max(under.begin, over.end), under.end);
    }
  }
}

inline constexpr auto PushSlideMove16 = MovePictures<2>;
inline constexpr auto PushSlideMove32 = MovePictures<4>;

}  // namespace ferrolink::effects
