#include "host/imaging/mixing.h"

#include <immintrin.h>

#include "frame/records/cpu.h"

namespace ferrolink::host {
namespace {

// The bytes that a vector loop left over.
void MixRemainder(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t from, size_t count,
                  uint32_t level) {
  for (size_t i = from; i < count; ++i) out[i] = static_cast<uint8_t>(MixChannel(a[i], b[i], level));
}

// With the bytes of both rows taken 128 lower, as signed bytes, one multiply-add of the pair (a, b) by
// (255 - level, level) gives a x (255 - level) + b x level - 128 x 255 without overflow. Adding 32768 in 16
// bits makes that the sum + 128, whose high half times 257 is the nearest to the sum / 255.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i MixPairs(__m256i pairs, __m256i weights) {
  const __m256i rounded = _mm256_add_epi16(_mm256_maddubs_epi16(weights, pairs), _mm256_set1_epi16(-32768));
  return _mm256_mulhi_epu16(rounded, _mm256_set1_epi16(257));
}

}  // namespace

void MixBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count, uint32_t level) {
  (HasAVX2() ? MixBytesAVX2 : MixBytesSSE2)(a, b, out, count, level);
}

// Sixteen bytes at a time, each widened to 16 bits.
void MixBytesSSE2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count, uint32_t level) {
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(kFullBlendLevel - level));
  const __m128i take = _mm_set1_epi16(static_cast<int16_t>(level));
  const __m128i half = _mm_set1_epi16(128), by257 = _mm_set1_epi16(257), zero = _mm_setzero_si128();
  // (t + (t >> 8)) >> 8 is the high half of t x 257.
  const auto mix = [&](__m128i x, __m128i y) {
    const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, keep), _mm_mullo_epi16(y, take)), half);
    return _mm_mulhi_epu16(t, by257);
  };
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i low = mix(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i high = mix(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
  MixRemainder(a, b, out, i, count, level);
}

// Thirty-two bytes at a time, with a third of the instructions: the mix is bound by arithmetic, which other
// work on the same core slows, where a copy is bound by memory.
[[gnu::target("avx2")]] void MixBytesAVX2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count,
                                          uint32_t level) {
  const __m256i weights = _mm256_set1_epi16(static_cast<int16_t>(level << 8 | (kFullBlendLevel - level)));
  const __m256i lower = _mm256_set1_epi8(-128);
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i x = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)), lower);
    const __m256i y = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), lower);
    // Unpacking and packing both work within each half of the register, so the bytes keep their order.
    const __m256i low = MixPairs(_mm256_unpacklo_epi8(x, y), weights);
    const __m256i high = MixPairs(_mm256_unpackhi_epi8(x, y), weights);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
  }
  MixRemainder(a, b, out, i, count, level);
}

}  // namespace ferrolink::host
