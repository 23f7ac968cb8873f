// The noise-like part of the sound: a level for each band and time slot, which shapes random spectra.
#pragma once

#include "sound/qdmc/codes.h"
#include "sound/qdmc/spectrum.h"

namespace ferrolink::qdmc {

inline constexpr int kBandSetCount = 5;
inline constexpr int kMaxBands = 19;
inline constexpr int kLevelSlots = 16;

struct Noise {
  // Bands are triangles that overlap by half, so each bin lies on one's rising side and another's falling
  // side.
  Spectrum rising;
  Spectrum falling;

  uint8_t levels[kMaxChannels][kLevelSlots][kMaxBands];  // Amplitude indexes.
  Spectrum envelopes[kMaxChannels];                      // Of the current slot.
};

void QDMCMakeNoiseWindows(Noise& noise, const StreamLayout& layout);

// False when the levels are damaged.
bool QDMCReadNoiseLevels(Noise& noise, const StreamLayout& layout, QDMCReadBits& bits);

// Adds to each channel's spectrum, drawing from the generator `seed`. A frame's subframes come in order.
void QDMCSynthNoise(Noise& noise, const StreamLayout& layout, int subframe, SpectralRing* rings,
                    uint32_t& seed);

}  // namespace ferrolink::qdmc
