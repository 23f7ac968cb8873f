// Animation frames made without the compressor.
#pragma once

#include "tests/support/bytes.h"

namespace ferrolink::test {

// An image chunk around line data, which include their end marker.
Bytes AnimationChunk(const Bytes& line_data);
Bytes AnimationChunk(int first_line, int line_count, const Bytes& line_data);

// Line data that use every kind of code, with what they mean.
struct AnimationLines {
  Bytes data;
  std::vector<std::vector<Bytes>> units;  // [line][unit]: its bytes, or none where the line skips it.
};

AnimationLines RandomAnimationLines(Random& random, int depth, int width, int lines);

}  // namespace ferrolink::test
