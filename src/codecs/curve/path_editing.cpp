// Makes paths, and reads and changes their points.
#include <optional>

#include "codecs/curve/path.h"
#include "codecs/curve/path_calls.h"
#include "frame/guards.h"

namespace ferrolink::curve {
namespace {

// Makes an empty path, and counts, reads, overwrites and inserts the points of a contour, which
// callers number from 0. The point calls find the contour by walking from the front of the path,
// then hold the index against its count. Of them only inserting changes the size of the block, so
// it takes a handle and works with offsets across the resize.
std::optional<Contour> FindContour(const uint8_t* path, uint32_t number) {
  for (const Contour contour : Contours(path)) {
    if (number-- == 0) return contour;
  }
  return std::nullopt;
}

// Moves the bytes from `at` to `end` up by `count`, and clears those that they leave.
void OpenGap(uint8_t* at, uint8_t* end, size_t count) {
  // The two ranges may overlap, hence memmove. The block must already reach `count` bytes past
  // `end`.
  std::memmove(at + count, at, end - at);
  std::memset(at, 0, count);
}

}  // namespace

ResultCode CurveMakeEmptyPath(void*, Handle* path) {
  if (!path) return ErrBadParameter;
  *path = NewClearedMovableBlock(kPathCountBytes + ContourBytes(0));
  // The path starts with one contour, whose own point count is 0 because the block comes cleared.
  if (*path) StoreBig32(**path, 1);
  return LastMemoryError();
}

ResultCode CurveContourPointCount(void*, const uint8_t* path, uint32_t contour, int32_t* count) {
  if (!count) return ErrBadParameter;
  // A missing contour counts as 0 points here, whereas reading or writing a point of one is an
  // error.
  const std::optional<Contour> found = FindContour(path, contour);
  *count = found ? static_cast<int32_t>(found->count) : 0;
  return ResultOK;
}

ResultCode CurveReadPathPoint(void*, const uint8_t* path, uint32_t contour, uint32_t index, FixedXY* point,
                              bool* on_curve) {
  const std::optional<Contour> found = FindContour(path, contour);
  if (!found || index >= found->count) return ErrBadParameter;
  if (point) *point = found->Point(index);
  if (on_curve) *on_curve = !found->IsControl(index);
  return ResultOK;
}

ResultCode CurveWritePathPoint(void*, uint8_t* path, uint32_t contour, uint32_t index, const FixedXY* point,
                               bool on_curve) {
  const std::optional<Contour> found = FindContour(path, contour);
  if (!found || index >= found->count) return ErrBadParameter;
  // The contour was found through a read-only pointer, so its offset is applied to the writable
  // path. Without a point only the flag changes.
  if (point) StorePoint(path + (found->PointAddress(index) - path), *point);
  SetBitAt(path + (found->bits - path), index, !on_curve);
  return ResultOK;
}

ResultCode CurveInsertPathPoint(void*, const FixedXY* point, Handle path, uint32_t contour, uint32_t index,
                                bool on_curve) {
  if (!path) return ResultOK;
  const size_t size = MovableBlockSize(path);
  if (!point || !HoldsCurvePath(*path, size)) return ErrBadParameter;
  const std::optional<Contour> found = FindContour(*path, contour);
  // An index equal to the count is allowed, and appends.
  if (!found || index > found->count) return ErrBadParameter;

  // Growing may move the path, and the block that the point lies in.
  const FixedXY inserted = *point;
  const uint32_t count = found->count;
  const ptrdiff_t bits_at = found->bits - *path, point_at = found->PointAddress(index) - *path;
  const auto more_control_bytes = static_cast<size_t>(ControlBytes(count + 1) - ControlBytes(count));
  if (const ResultCode error = ResizeBlock(path, size + kPathPointBytes + more_control_bytes)) return error;

  uint8_t* const bits = *path + bits_at;
  // The points lie behind the control bits, so their gap is opened first. Widening the bits first
  // would shift the points away from point_at.
  OpenGap(*path + point_at, *path + size, kPathPointBytes);
  StorePoint(*path + point_at, inserted);
  OpenGap(bits + ControlBytes(count), *path + size + kPathPointBytes, more_control_bytes);
  // Frees one flag: with 3 points and index 1, bits 1 and 2 become bits 2 and 3.
  CopyBitRun(bits, index, index + 1, count - index);
  SetBitAt(bits, index, !on_curve);
  StoreBig32(bits - kPathCountBytes, count + 1);
  return ResultOK;
}

}  // namespace ferrolink::curve
