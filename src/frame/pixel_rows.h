// Writing stretches of a row of pixels.
#pragma once

#include <emmintrin.h>

#include "frame/records/byte_order.h"

namespace ferrolink {

inline constexpr size_t kVectorBytes = sizeof(__m128i);

inline __m128i LoadVector(const void* from) { return _mm_loadu_si128(static_cast<const __m128i*>(from)); }
inline void StoreVector(void* to, __m128i value) { _mm_storeu_si128(static_cast<__m128i*>(to), value); }

// A vector full of a value of 1, 2, 4, 8 or 16 bytes.
template <class Value>
__m128i Replicate(Value value) {
  static_assert(kVectorBytes % sizeof(Value) == 0);
  if constexpr (sizeof(Value) == 1) return _mm_set1_epi8(LoadNative<char>(&value));
  if constexpr (sizeof(Value) == 2) return _mm_set1_epi16(LoadNative<int16_t>(&value));
  if constexpr (sizeof(Value) == 4) return _mm_set1_epi32(LoadNative<int32_t>(&value));
  if constexpr (sizeof(Value) == 8) return _mm_set1_epi64x(LoadNative<int64_t>(&value));
  if constexpr (sizeof(Value) == 16) return LoadVector(&value);
}

// Writes `count` copies of a pixel, or of a group of pixels, at any alignment.
template <class Value>
void FillPixels(uint8_t* to, Value value, size_t count) {
  uint8_t* const end = to + count * sizeof value;
  if (count * sizeof value < kVectorBytes) {
    for (; to != end; to += sizeof value) StoreNative(to, value);
    return;
  }
  // The last stores overlap those before them, which spares a loop over the remainder.
  const __m128i vector = Replicate(value);
  if (count * sizeof value < 4 * kVectorBytes) {
    for (; to + kVectorBytes < end; to += kVectorBytes) StoreVector(to, vector);
    return StoreVector(end - kVectorBytes, vector);
  }
  const auto store_four = [vector](uint8_t* at) {
    for (size_t i = 0; i < 4; ++i) StoreVector(at + i * kVectorBytes, vector);
  };
  uint8_t* const last = end - 4 * kVectorBytes;
  for (; to < last; to += 4 * kVectorBytes) store_four(to);
  store_four(last);
}

// `memcpy` for a short stretch of unknown length. Where the compiler can bound the length it would
// otherwise use a string instruction, which takes longer to start than the copy takes.
inline void CopyPixels(uint8_t* to, const uint8_t* from, size_t bytes) {
  asm("" : "+r"(bytes));
  std::memcpy(to, from, bytes);
}

// Copies the first `bits` bits, the most significant first, and touches no byte beyond them.
inline void CopyLeadingBits(uint8_t* to, const uint8_t* from, size_t bits) {
  const size_t whole = bits / 8;
  std::memcpy(to, from, whole);
  if (bits % 8 == 0) return;
  const unsigned kept = 0xFF >> bits % 8;
  to[whole] = static_cast<uint8_t>((to[whole] & kept) | (from[whole] & ~kept));
}

}  // namespace ferrolink
