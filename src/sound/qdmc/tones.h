// The tonal part of the sound: sinusoids in five groups. Those of group 0 last 31 subframes and are placed to
// a sixteenth of a bin; each later group is half as long and half as fine.
#pragma once

#include "sound/qdmc/codes.h"
#include "sound/qdmc/spectrum.h"

namespace ferrolink::qdmc {

inline constexpr int kToneGroups = 5;
inline constexpr int kMaxTones = 10000;
inline constexpr int kPhaseSteps = 512;  // In a cycle.

struct Tone {
  uint8_t start;  // A subframe.
  uint8_t channel;
  uint8_t phase;  // In eighths of a cycle.
  int16_t position;
  int16_t amplitude;  // An index.
};

struct Tones {
  float sine[kPhaseSteps];
  // What a tone of each phase adds to its bin and the next.
  float bin_pairs[kPhaseSteps][2 * kPartsPerBin];

  // The frame's tones, group after group, each in the order of time.
  Tone list[kMaxTones];
  int count;
  struct {
    int next;  // The first that has not sounded yet.
    int end;
  } groups[kToneGroups];
};

void QDMCBuildSineTable(Tones& tones);

// Only the tones of the first `kept_groups` groups will sound. False when they are damaged or too many.
bool QDMCReadTones(Tones& tones, const StreamLayout& layout, QDMCReadBits& bits, int kept_groups);

// Writes the tones that start in the subframe into all the spectra that they cover.
void QDMCSynthTones(Tones& tones, int subframe, SpectralRing* rings);

}  // namespace ferrolink::qdmc
