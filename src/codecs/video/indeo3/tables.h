// The codebooks and requantisation tables. Their values are not part of this source: see
// docs/indeo3-tables.md, whose file is the bytes of `Tables`.
#pragma once

#include "codecs/video/indeo3/format.h"

namespace ferrolink::indeo3 {

inline constexpr int kBookCount = 24;
inline constexpr int kFirstRequantisingBook = 8;
inline constexpr int kRequantiserCount = 8;

// Deltas d0, d1... are packed as the sum d0 + 256 d1 + ..., so one addition applies them all.
struct Codebook {
  static constexpr int kCodes = 256;

  CodeType types[kCodes];
  int32_t deltas[kCodes];  // Four of a quad, two of a dyad.
  int32_t
      wide_left[kCodes];  // For blocks of 8 x 8, each delta twice: pixels 0 to 3, which is all of a dyad...
  int32_t wide_right[kCodes];  // ...and pixels 4 to 7.
};

struct Tables {
  Codebook books[kBookCount];
  uint8_t requantisers[kRequantiserCount][kSampleMask + 1];
};

// Null in a library that was built without them.
const Tables* BuiltInTables();

}  // namespace ferrolink::indeo3
