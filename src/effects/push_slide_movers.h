// The movers of push and slide: whole pixels, 2 or 4 bytes each, copied from two pictures at offsets into
// the destination rectangle, the new picture over the old, and the destination left where neither lies.
#pragma once

#include <algorithm>
#include <cstring>

#include "effects/push_slide_motion.h"
#include "frame/pixel_rows.h"
#include "frame/records/cpu.h"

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

// `kBytes` bytes that load and store at any alignment. Built for AVX2, 32 of them are one register; built for
// SSE2, 16.
template <size_t kBytes>
struct Lanes {
  typedef uint8_t Type __attribute__((vector_size(kBytes), aligned(1), may_alias));
};

template <size_t kLaneBytes>
[[gnu::always_inline]] inline void CopyFourLanes(uint8_t* to, const uint8_t* from) {
  using Lane = typename Lanes<kLaneBytes>::Type;
  const Lane v0 = *reinterpret_cast<const Lane*>(from),
             v1 = *reinterpret_cast<const Lane*>(from + kLaneBytes),
             v2 = *reinterpret_cast<const Lane*>(from + 2 * kLaneBytes),
             v3 = *reinterpret_cast<const Lane*>(from + 3 * kLaneBytes);
  *reinterpret_cast<Lane*>(to) = v0;
  *reinterpret_cast<Lane*>(to + kLaneBytes) = v1;
  *reinterpret_cast<Lane*>(to + 2 * kLaneBytes) = v2;
  *reinterpret_cast<Lane*>(to + 3 * kLaneBytes) = v3;
}

inline constexpr size_t kCacheLine = 64;

// Copies a stretch of a row from another picture. Long stretches go in vectors loaded at any alignment and
// stored at the destination's: the C library's `memcpy` gives a copy of a few kilobytes to a string
// instruction, which on some processors runs at half speed unless source and destination are aligned alike,
// and a push or a slide shifts its pictures by any number of pixels. Stores that overlap those before them
// spare loops over the bytes before the first boundary and after the last.
//
// Each row reads a part of two pictures, a stream that the processor's own prefetching loses at every row,
// so the same part of the next row, `ahead` bytes on, is asked for as this one is copied.
template <size_t kLaneBytes>
[[gnu::always_inline]] inline void CopyStretch(uint8_t* to, const uint8_t* from, size_t bytes,
                                               ptrdiff_t ahead) {
  constexpr size_t kStep = 4 * kLaneBytes;
  if (bytes < kStep) return CopyPixels(to, from, bytes);
  // The first four at any alignment; then four at a time from a boundary of the destination within those
  // first four.
  CopyFourLanes<kLaneBytes>(to, from);
  const size_t last = bytes - kStep;
  for (size_t at = kStep - reinterpret_cast<uintptr_t>(to) % kLaneBytes; at < last; at += kStep) {
    for (size_t line = 0; line < kStep; line += kCacheLine) __builtin_prefetch(from + at + ahead + line);
    CopyFourLanes<kLaneBytes>(to + at, from + at);
  }
  CopyFourLanes<kLaneBytes>(to + last, from + last);
}

template <int kPixelBytes, size_t kLaneBytes>
[[gnu::always_inline]] inline void CopySpan(uint8_t* row, const MoverSource& source, PictureOffset at,
                                            int32_t y, int32_t begin, int32_t end) {
  if (begin >= end) return;
  const uint8_t* from =
      source.base + ptrdiff_t{y - at.y} * source.row_bytes + ptrdiff_t{begin - at.x} * kPixelBytes;
  // The last row has none after it.
  const ptrdiff_t ahead = y + 1 < at.y + source.height ? source.row_bytes : 0;
  CopyStretch<kLaneBytes>(row + ptrdiff_t{begin} * kPixelBytes, from,
                          static_cast<size_t>(end - begin) * kPixelBytes, ahead);
}

template <int kPixelBytes, size_t kLaneBytes>
[[gnu::always_inline]] inline void MovePicturesIn(const MoverDestination& destination,
                                                  const MoverSource& old_picture,
                                                  const MoverSource& new_picture,
                                                  const EffectPlacement& placement) {
  // The offsets hold for the whole frame, so the columns that each picture covers are found once.
  const Cover new_cover(new_picture, placement.new_picture, destination);
  const Cover old_cover(old_picture, placement.old_picture, destination);
  for (int32_t y = 0; y < destination.height; ++y) {
    uint8_t* row = destination.first_pixel + ptrdiff_t{y} * destination.row_bytes;
    const Span over = new_cover.On(y);
    const Span under = old_cover.On(y);
    // The old picture shows on either side of the new. The stretches are disjoint, and go from left to
    // right, in the order of memory.
    const int32_t left_end = over.begin < over.end ? std::min(under.end, over.begin) : under.end;
    CopySpan<kPixelBytes, kLaneBytes>(row, old_picture, placement.old_picture, y, under.begin, left_end);
    CopySpan<kPixelBytes, kLaneBytes>(row, new_picture, placement.new_picture, y, over.begin, over.end);
    if (over.begin < over.end) {
      CopySpan<kPixelBytes, kLaneBytes>(row, old_picture, placement.old_picture, y,
                                        std::max(under.begin, over.end), under.end);
    }
  }
}

}  // namespace detail

// The rows in the widest vectors that the processor has. In AVX2 the movers keep up with the C library's copy
// of a whole picture, which uses them too; in SSE2 they take a tenth to a quarter longer.
template <int kPixelBytes>
void MovePicturesSSE2(const MoverDestination& destination, const MoverSource& old_picture,
                      const MoverSource& new_picture, const EffectPlacement& placement) {
  detail::MovePicturesIn<kPixelBytes, 16>(destination, old_picture, new_picture, placement);
}

template <int kPixelBytes>
[[gnu::target("avx2")]] void MovePicturesAVX2(const MoverDestination& destination,
                                              const MoverSource& old_picture, const MoverSource& new_picture,
                                              const EffectPlacement& placement) {
  detail::MovePicturesIn<kPixelBytes, 32>(destination, old_picture, new_picture, placement);
}

template <int kPixelBytes>
void MovePictures(const MoverDestination& destination, const MoverSource& old_picture,
                  const MoverSource& new_picture, const EffectPlacement& placement) {
  (HasAVX2() ? MovePicturesAVX2<kPixelBytes> : MovePicturesSSE2<kPixelBytes>)(destination, old_picture,
                                                                              new_picture, placement);
}

inline constexpr auto PushSlideMove16 = MovePictures<2>;
inline constexpr auto PushSlideMove32 = MovePictures<4>;

}  // namespace ferrolink::effects
