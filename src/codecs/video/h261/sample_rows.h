// Eight samples in a vector, with room for arithmetic.
#pragma once

#include "frame/pixel_rows.h"

namespace ferrolink::h261 {

using SampleRow [[gnu::vector_size(16)]] = int16_t;

inline SampleRow LoadSamples(const uint8_t* from) {
  return SampleRow(_mm_unpacklo_epi8(_mm_loadu_si64(from), _mm_setzero_si128()));
}

// Sixteen bytes, each limited to 0 to 255.
inline __m128i Clip(SampleRow first, SampleRow second) {
  return _mm_packus_epi16(__m128i(first), __m128i(second));
}

}  // namespace ferrolink::h261
