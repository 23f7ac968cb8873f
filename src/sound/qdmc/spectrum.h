// What noise and tones are written into. Each enters a bin, and the next bin with the opposite sign, which
// shapes it with a half sine in time; so the transform needs no window of its own.
#pragma once

#include <array>

#include "sound/qdmc/stream_layout.h"

namespace ferrolink::qdmc {

inline constexpr int kPartsPerBin = 2;  // The real part, then the imaginary part.

// The bin after the last, which the transform wants to see, stays 0.
using Spectrum = std::array<float, (kMaxBins + 1) * kPartsPerBin>;

// One channel's spectra from the current subframe on. No tone lasts a whole frame, so a spectrum that has
// been transformed and cleared is free for the same subframe of the next frame.
struct SpectralRing {
  Spectrum spectra[kSubframesPerFrame];

  Spectrum& operator[](unsigned subframe) { return spectra[subframe % kSubframesPerFrame]; }
};

// Steps of 3 dB. Index 0 is silence, and so are those from 46 on; only an index's low six bits count
// otherwise.
inline float QDMCAmplitude(int index) {
  static constexpr auto kAmplitudes = [] {
    constexpr int kOctaves = 23;
    std::array<float, 64> amplitudes = {};
    for (int octave = 0; octave < kOctaves; ++octave) {
      amplitudes[2 * octave] = 19.0F / 16 * static_cast<float>(1 << octave);
      amplitudes[2 * octave + 1] = 431.0F / 256 * static_cast<float>(1 << octave);
    }
    return amplitudes;
  }();
  return index > 0 ? kAmplitudes[index % kAmplitudes.size()] : 0;
}

}  // namespace ferrolink::qdmc
