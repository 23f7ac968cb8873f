/*
 * Turns a bitmap mask into a list of 16-bit words for masked drawing. Equal neighbouring rows
 * share one group: their count, then lengths of hidden and shown runs in turn, then an end mark.
 * Another mark closes the list.
 */
#include "codecs/animation/mask_runs.h"

#include "frame/guards.h"

namespace ferrolink::animation {
namespace {

// Beyond one run for each pixel a group has its row count, an empty first run, a last run and its end.
constexpr size_t kGroupOverhead = 4;

bool IsShown(const uint8_t* row, int x) { return row[x / 8] & 0x80 >> x % 8; }

uint16_t* WriteGroup(uint16_t* out, const uint8_t* row, int width, int rows) {
  *out++ = static_cast<uint16_t>(rows);
  int x = 0;
  do {
    for (const bool shown : {false, true}) {
      const int start = x;
      while (x < width && IsShown(row, x) == shown) ++x;
      *out++ = static_cast<uint16_t>(x - start);
    }
  } while (x < width);
  // Makes the runs add up to one more than the width. In a row of 7 with pixels 2 to 4 shown, the
  // runs 2, 3, 2, 0 become 2, 3, 2, 1.
  ++out[-1];
  *out++ = kMaskListEnd;
  return out;
}

}  // namespace

ResultCode RLEBuildMaskRunList(const MaskBitmapRecord& mask, int depth, RLEMaskRunList list) {
  const int width = std::min(mask.bounds.Width(), int{INT16_MAX});
  const int height = mask.bounds.Empty() ? 0 : std::min(mask.bounds.Height(), int{INT16_MAX});
  if (height > 0 && (depth < 16 || mask.row_bytes * 8 < width)) return ErrBadParameter;

  size_t length = 0;
  for (int y = 0, rows = 0; y < height; y += rows) {
    const uint8_t* row = mask.bits + y * mask.row_bytes;
    const auto repeats = [&](int below) {
      return std::equal(row, row + DivideRoundingUp(width, 8), row + below * mask.row_bytes);
    };
    for (rows = 1; y + rows < height && repeats(rows);) ++rows;

    const size_t room = (length + width + kGroupOverhead) * sizeof(uint16_t);
    if (const ResultCode error = ResizeBlock(list, room)) return error;
    // The position is kept as an index and `*list` is read again, because resizing may move the
    // block.
    length = WriteGroup(*list + length, row, width, rows) - *list;
  }
  // Cuts the worst-case room down to what was used. An empty mask gives a list of just the end
  // mark.
  if (const ResultCode error = ResizeBlock(list, (length + 1) * sizeof(uint16_t))) return error;
  (*list)[length] = kMaskListEnd;
  return ResultOK;
}

}  // namespace ferrolink::animation
