// The routines that turn line data into destination pixels.
#pragma once

#include "codecs/animation/format.h"
#include "frame/byte_reader.h"
#include "frame/records/graphics.h"

namespace ferrolink::animation {

// What one call of a line routine draws, and where.
struct LineView {
  LineShape shape;
  int lines;
  uint8_t* destination;  // The first pixel of the first line.
  ptrdiff_t row_bytes;
  int picture_line;       // Which line of the picture that is, for the mask.
  int coded_line;         // The same counted from the frame's first coded line, where dither patterns start.
  const uint8_t* lookup;  // The entries of a `ColorLookupRecord`.
  std::span<const uint16_t> mask_runs;  // An `RLEMaskRunList`.
};

// Leaves the reader behind the lines that it drew.
using RLELineRoutine = ResultCode (*)(const LineView& view, ByteReader& data);

struct DrawOptions {
  bool double_size;
  bool dither;
  bool remap;
  bool mask;
};

struct LineRoutineChoice {
  RLELineRoutine draw;  // Null when the family has no such member.
  int scale;            // Not every source can be drawn at double size.
  bool needs_lookup;
};

LineRoutineChoice RLEPickLineRoutine(TransferMode mode, PixelFormat format, int depth, DrawOptions options);

// Sets the bit of every pixel that the lines write, for depths of 16 and more.
ResultCode RLEMarkChanged(const MaskBitmapRecord& changes, LineShape shape, int first_line, int lines,
                          ByteReader data);

}  // namespace ferrolink::animation
