// A destination for a picture inside a larger world of noise, to show what a codec draws and what it leaves.
#pragma once

#include "host/imaging/decompression.h"
#include "tests/support/bytes.h"

namespace ferrolink::test {

// Top row first. A pixel's value is its bits in the order of memory: ARGB is 0xAARRGGBB.
using PixelValues = std::vector<uint32_t>;

class Canvas {
 public:
  Canvas(PixelFormat format, int width, int height, const host::Colors& colors = {}, int left = 8);

  // A sequence that draws at the picture's place.
  host::DecompressionSequence Begin(ImageDescHandle description,
                                    host::DecompressionOptions options = {}) const;

  // Has an open decompressor draw one whole frame into the picture's place as it stands, with no conversion
  // by the host between them: the call that a host makes when the destination is of a format it asked for.
  ResultCode DrawStraight(ComponentInstance codec, ImageDescHandle description,
                          std::span<const uint8_t> frame, int32_t frame_number = 1) const;

  PixelValues Pixels() const;
  const PixelValues& Before() const { return before_; }

  // Whether all around the picture is as it was, but for a margin to its right.
  bool SurroundIsIntact(int margin = 0) const;

 private:
  uint32_t PixelIn(std::span<const uint8_t> bytes, int x, int y) const;

  Rect16 picture_;
  host::UniqueWorld world_;
  Bytes noise_;
  PixelValues before_;
};

// 256 colours or fewer, all different.
host::Colors DistinctColors(int count);

}  // namespace ferrolink::test
