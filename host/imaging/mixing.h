// Mixing two rows of pixels byte by byte, for formats whose bytes are each a channel: the blender's cross
// fade.
#pragma once

#include <cstddef>

#include "frame/records/effects.h"

namespace ferrolink::host {

// The nearest whole number to x / 255, for x up to 255 x 255. All of it fits in 16 bits, so that the
// compiler can mix many bytes at once.
constexpr uint16_t DivideBy255(uint16_t x) {
  const auto t = static_cast<uint16_t>(x + 128);
  return static_cast<uint16_t>((t + (t >> 8)) >> 8);
}

// One channel: source 1 over source 0 in the proportion of a level from 0 to 255.
constexpr uint32_t MixChannel(uint32_t a, uint32_t b, uint32_t level) {
  return DivideBy255(static_cast<uint16_t>(a * (kFullBlendLevel - level) + b * level));
}

// Each byte of `out` is `MixChannel` of those of `a` and `b`. The rows lie at any alignment, and `out` may be
// `a` or `b`. Takes the widest vectors that the processor has.
void MixBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count, uint32_t level);

// The same in the vectors of SSE2, which every processor that we run on has, and of AVX2, which only some
// have.
void MixBytesSSE2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count, uint32_t level);
void MixBytesAVX2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count, uint32_t level);

}  // namespace ferrolink::host
