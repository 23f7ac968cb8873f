// From a subframe's spectra to its samples: the inverse transform, the overlap-add and the rounding.
#pragma once

#include "sound/qdmc/spectrum.h"

struct kiss_fftr_state;

namespace ferrolink::qdmc {

// Starts zero-filled.
struct Transform {
  void* plan_memory;  // Enough for the largest plan, so that setting a stream up cannot fail.
  size_t plan_bytes;
  kiss_fftr_state* plan;

  // Each channel's last two transforms, by the parity of their subframes, at twice their true size.
  float waves[kMaxChannels][2][2 * kMaxBins];
};

// False when memory is short.
bool AllocateTransform(Transform& transform);
void FreeTransform(Transform& transform);

// Also silences what the last subframe left.
void PlanTransform(Transform& transform, const StreamLayout& layout);

// Leaves the spectrum cleared.
void QDMCInverseTransform(Transform& transform, const StreamLayout& layout, int channel, int subframe,
                          Spectrum& spectrum);

// Once all channels are transformed: the first half of this subframe's waves over the second of the last
// one's.
void OverlapAdd(const Transform& transform, const StreamLayout& layout, int subframe, int16_t* samples);

}  // namespace ferrolink::qdmc
