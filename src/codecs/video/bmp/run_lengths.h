// Draws run-length data of four or eight bits a pixel.
#pragma once

#include "frame/whole_frames.h"

namespace ferrolink::bmp {

// How far a frame has come. Rows count in the order in which they are stored.
struct RunCursor {
  int x = 0;
  int y = 0;
  bool ended = false;

  // Some encoders leave out the closing codes when there is nothing more that they could draw.
  bool PastLastPixel(const PictureRows& rows) const {
    return y == rows.height || (y == rows.height - 1 && x >= rows.width);
  }
};

// Draws until the bitmap ends or `data` has no whole code left, and leaves `data` at the next code.
ResultCode DecodeRuns(int bits, const PictureRows& rows, RunCursor& cursor, ByteSpan& data);

void FillWithIndex(int bits, const PictureRows& rows, uint8_t index);

}  // namespace ferrolink::bmp
