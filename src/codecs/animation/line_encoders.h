// The encoders that turn one line of source pixels into line data.
#pragma once

#include "codecs/animation/format.h"
#include "codecs/animation/tolerance.h"

namespace ferrolink::animation {

struct EncoderSettings {
  LineShape shape;  // At depth 24 the source pixels have 32 bits.
  bool write_back;  // Coded units go into the previous frame too.

  // Squared distances within which colours are equal along the line, and to the previous frame's.
  uint32_t spatial_limit;
  uint32_t temporal_limit;
  const RLESquaresTable* squares;  // Not read when both are 0.
};

// Writes one whole line, at most `WorstCaseBytes`, and answers how many units it coded. Reads no byte of
// either line beyond the width.
using LineEncoder = int (*)(const EncoderSettings& settings, const uint8_t* line, uint8_t* previous,
                            uint8_t*& out);

LineEncoder PickLineEncoder(int depth, bool has_previous);

}  // namespace ferrolink::animation
