// From the planes of a frame to the destination's pixels. Chrominance is repeated, not interpolated.
#pragma once

#include "codecs/video/h261/decoder.h"
#include "frame/records/graphics.h"

namespace ferrolink::h261 {

// Takes the picture's top left corner, and is no larger than the picture.
struct DestinationArea {
  uint8_t* base;
  ptrdiff_t row_bytes;
  int width;
  int height;
};

// To `yuvs` or `yuvu`. An odd last row or column is not written.
void H261ConvertToYuvs(const H261Frame& frame, int picture_width, DestinationArea area, PixelFormat format);

// To the bytes 0, R, G, B, with luminance at full range. Only whole tiles of 8 x 8 are written.
void H261ConvertToRGB32(const H261Frame& frame, int picture_width, DestinationArea area);

}  // namespace ferrolink::h261
