/*
 * Turns spectra into 16-bit samples with a real inverse FFT and an overlap-add in SSE2.
 * AllocateTransform comes first, then PlanTransform for a stream; after that, in each subframe,
 * QDMCInverseTransform has to run for every channel before OverlapAdd reads the waves. A channel's
 * two waves take turns by the parity of the subframe, so subframes must follow one another without
 * a gap.
 */
#include "sound/qdmc/transform.h"

#include <emmintrin.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ferrolink::qdmc {
namespace {

constexpr int kInverse = 1;
constexpr int kLanes = 4;

static_assert(sizeof(kiss_fft_cpx) == kPartsPerBin * sizeof(float));

// Ties go to the even number, and what does not fit 32 bits becomes the lowest.
__m128i RoundedSums(const Transform& transform, int channel, int subframe, int bins, int index) {
  const auto& waves = transform.waves[channel];
  // The other parity still holds the last subframe's wave, whose second half starts at `bins`.
  const __m128 earlier = _mm_loadu_ps(&waves[(subframe + 1) % 2][bins + index]);
  const __m128 later = _mm_loadu_ps(&waves[subframe % 2][index]);
  return _mm_cvtps_epi32(_mm_mul_ps(_mm_add_ps(earlier, later), _mm_set1_ps(0.5F)));
}

void StoreClamped(int16_t* samples, __m128i first, __m128i second) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(samples), _mm_packs_epi32(first, second));
}

}  // namespace

bool AllocateTransform(Transform& transform) {
  // Given no memory, KissFFT builds nothing and just writes the size that the plan needs.
  kiss_fftr_alloc(2 * kMaxBins, kInverse, nullptr, &transform.plan_bytes);
  transform.plan_memory = std::malloc(transform.plan_bytes);
  return transform.plan_memory != nullptr;
}

void FreeTransform(Transform& transform) { std::free(transform.plan_memory); }

void PlanTransform(Transform& transform, const StreamLayout& layout) {
  // A copy, because KissFFT overwrites it with the size of this stream's plan.
  size_t bytes = transform.plan_bytes;
  transform.plan = kiss_fftr_alloc(2 * layout.bins, kInverse, transform.plan_memory, &bytes);
  std::memset(transform.waves, 0, sizeof transform.waves);
}

// The FFT counts every bin but the first twice, once for its mirror image.
void QDMCInverseTransform(Transform& transform, const StreamLayout& layout, int channel, int subframe,
                          Spectrum& spectrum) {
  spectrum[0] *= 2;
  kiss_fftri(transform.plan, reinterpret_cast<const kiss_fft_cpx*>(spectrum.data()),
             transform.waves[channel][subframe % 2]);
  std::fill_n(spectrum.begin(), layout.bins * kPartsPerBin, 0.0F);
}

void OverlapAdd(const Transform& transform, const StreamLayout& layout, int subframe, int16_t* samples) {
  const int bins = layout.bins;
  const auto sums = [&](int channel, int index) {
    return RoundedSums(transform, channel, subframe, bins, index);
  };
  if (layout.channels == 1) {
    // Each pass stores eight samples, so `bins` must be a multiple of eight.
    for (int i = 0; i < bins; i += 2 * kLanes) StoreClamped(samples + i, sums(0, i), sums(0, i + kLanes));
    return;
  }
  for (int i = 0; i < bins; i += kLanes) {
    const __m128i left = sums(0, i);
    const __m128i right = sums(1, i);
    // Interleaves the channels: L0 R0 L1 R1 from the low halves, L2 R2 L3 R3 from the high.
    StoreClamped(samples + 2 * i, _mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right));
  }
}

}  // namespace ferrolink::qdmc
