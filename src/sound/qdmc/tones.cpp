#include "sound/qdmc/tones.h"

#include <xmmintrin.h>

#include <cmath>
#include <numbers>

namespace ferrolink::qdmc {
namespace {

constexpr int kShortGroup = kToneGroups - 1;
constexpr int kPhaseBits = 3;
constexpr int kCodedPhases = 1 << kPhaseBits;
constexpr int kStepsPerCodedPhase = kPhaseSteps / kCodedPhases;
constexpr int kQuarterCycle = kPhaseSteps / 4;
constexpr int kHalfCycle = kPhaseSteps / 2;

// In a stereo stream each tone says where it sounds.
constexpr int kModeBits = 2;
constexpr uint32_t kModeChannel = 1;
constexpr uint32_t kModeBothChannels = 2;  // The other channel follows, as differences.

// Both the positions in a bin and the subframes from one of the group's time slots to the next.
constexpr int Fineness(int group) { return 1 << (kShortGroup - group); }

// Reads what follows a tone's position into `pair`, and answers how many of the two it has filled.
int ReadToneChannels(Tone (&pair)[2], int channels, QDMCReadBits& bits) {
  auto& [first, second] = pair;
  const uint32_t mode = channels == 2 ? bits.Read(kModeBits) : 0;
  first.channel = mode & kModeChannel;
  first.amplitude = static_cast<int16_t>(QDMCReadCode(bits, CodeTable::kAmplitude));
  first.phase = static_cast<uint8_t>(bits.Read(kPhaseBits));
  if (!(mode & kModeBothChannels)) return 1;

  second = first;
  second.channel ^= 1;
  second.amplitude -= QDMCReadCode(bits, CodeTable::kAmplitudeDifference);
  second.phase = (first.phase - QDMCReadCode(bits, CodeTable::kPhaseDifference)) & (kCodedPhases - 1);
  return 2;
}

// Positions are coded as steps that run up the spectrum of one time slot and on into the next. A step out of
// the frame ends the group.
bool QDMCReadToneGroup(Tones& tones, const StreamLayout& layout, QDMCReadBits& bits, int group, bool keep) {
  const int fineness = Fineness(group);
  const int position_limit = layout.bins * fineness - 1;
  const int last_bin_position = (layout.bins - 1) * fineness;  // A tone there would have no next bin.
  int start = 0;
  for (int position = 1;; ++position) {
    const auto step = QDMCReadExtendedCode(bits, CodeTable::kFrequencyStep);
    if (!step || bits.RanShort()) return false;
    for (position += *step; position >= position_limit; position -= position_limit - 1) {
      start += fineness;
      if (start >= kSubframesPerFrame) return true;
    }
    Tone pair[2] = {{.start = static_cast<uint8_t>(start), .position = static_cast<int16_t>(position)}};
    const int count = ReadToneChannels(pair, layout.channels, bits);
    if (!keep || position >= last_bin_position) continue;
    if (count > kMaxTones - tones.count) return false;
    for (int i = 0; i < count; ++i) tones.list[tones.count++] = pair[i];
  }
}

void AddToBins(const Tones& tones, int phase, float amplitude, int bin, Spectrum& spectrum) {
  float* parts = &spectrum[bin * kPartsPerBin];
  const __m128 pair = _mm_loadu_ps(tones.bin_pairs[phase & (kPhaseSteps - 1)]);
  _mm_storeu_ps(parts, _mm_add_ps(_mm_loadu_ps(parts), _mm_mul_ps(pair, _mm_set1_ps(amplitude))));
}

// A tone swells and fades along a half sine. Its frequency lies in the middle of its position.
template <int kGroup>
void QDMCAddWaveTone(const Tones& tones, const Tone& tone, SpectralRing& ring) {
  constexpr int kSubframes = 2 * Fineness(kGroup) - 1;
  constexpr int kWindowStep = kHalfCycle / (kSubframes + 1);
  const float amplitude = QDMCAmplitude(tone.amplitude);
  const int bin = tone.position / Fineness(kGroup);
  const int advance = (2 * tone.position + 1) * kWindowStep;
  int phase = tone.phase * kStepsPerCodedPhase - bin * kHalfCycle;
  for (int k = 0; k < kSubframes; ++k) {
    phase += advance;
    AddToBins(tones, phase, amplitude * tones.sine[(k + 1) * kWindowStep], bin, ring[tone.start + k]);
  }
}

void QDMCAddTone(const Tones& tones, const Tone& tone, SpectralRing& ring) {
  const int phase = tone.phase * kStepsPerCodedPhase + kQuarterCycle;
  AddToBins(tones, phase, QDMCAmplitude(tone.amplitude), tone.position, ring[tone.start]);
}

template <auto kAddTone>
void SynthGroup(Tones& tones, int group, int subframe, SpectralRing* rings) {
  auto& [next, end] = tones.groups[group];
  for (; next < end && tones.list[next].start <= subframe; ++next) {
    const Tone tone = tones.list[next];
    kAddTone(tones, tone, rings[tone.channel]);
  }
}

}  // namespace

void QDMCBuildSineTable(Tones& tones) {
  constexpr long double kPi = std::numbers::pi_v<float>;  // The format has it no closer.
  for (int phase = 0; phase < kPhaseSteps; ++phase) {
    tones.sine[phase] = static_cast<float>(std::sin(phase * kPi / kHalfCycle));
  }
  for (int phase = 0; phase < kPhaseSteps; ++phase) {
    const float real = tones.sine[phase];
    const float imaginary = tones.sine[(phase - kQuarterCycle) & (kPhaseSteps - 1)];
    _mm_storeu_ps(tones.bin_pairs[phase], _mm_setr_ps(real, imaginary, -real, -imaginary));
  }
}

bool QDMCReadTones(Tones& tones, const StreamLayout& layout, QDMCReadBits& bits, int kept_groups) {
  tones.count = 0;
  for (int group = 0; group < kToneGroups; ++group) {
    tones.groups[group].next = tones.count;
    if (!QDMCReadToneGroup(tones, layout, bits, group, group < kept_groups)) return false;
    tones.groups[group].end = tones.count;
  }
  return true;
}

void QDMCSynthTones(Tones& tones, int subframe, SpectralRing* rings) {
  SynthGroup<QDMCAddWaveTone<0>>(tones, 0, subframe, rings);
  SynthGroup<QDMCAddWaveTone<1>>(tones, 1, subframe, rings);
  SynthGroup<QDMCAddWaveTone<2>>(tones, 2, subframe, rings);
  SynthGroup<QDMCAddWaveTone<3>>(tones, 3, subframe, rings);
  SynthGroup<QDMCAddTone>(tones, kShortGroup, subframe, rings);
}

}  // namespace ferrolink::qdmc
