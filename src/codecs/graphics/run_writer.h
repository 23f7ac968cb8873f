// Writing a run of blocks as an op.
#pragma once

#include <emmintrin.h>

#include "codecs/graphics/encoder_caches.h"

namespace ferrolink::graphics {

// The sixteen indexes of a block, row after row.
using BlockPixels = __m128i;

struct Run {
  RunKind kind;
  int count;
  ColorList set;                       // Of a fill or of a kind with a set.
  BlockPixels blocks[kMaxShortCount];  // Of the kinds from two colours up.
};

struct RunOutput {
  EncoderCaches* caches;
  uint8_t* buffer;
  uint32_t length;  // Of what the buffer holds.
};

// Appends the run's op, if there is a run. Only so many rows of its blocks are part of the picture.
void SMCFlushRun(const Run& run, int present_rows, RunOutput& output);

}  // namespace ferrolink::graphics
