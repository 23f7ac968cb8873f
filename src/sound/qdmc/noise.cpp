#include "sound/qdmc/noise.h"

#include <algorithm>

#include "frame/records/cpu.h"

namespace ferrolink::qdmc {
namespace {

// Band b rises from edge b to its peak at edge b + 1 and ends before edge b + 2. The edges are the same at
// every sample rate, so at the lower ones some bands lie beyond the spectrum.
struct BandSet {
  int bands;
  int16_t edges[kMaxBands + 2];
};

constexpr BandSet kBandSets[kBandSetCount] = {
    {19, {0, 1, 2, 4, 6, 8, 12, 16, 24, 32, 48, 56, 64, 80, 96, 120, 144, 176, 208, 240, 256}},
    {14, {0, 2, 4, 8, 16, 24, 32, 48, 56, 64, 80, 104, 128, 160, 208, 256}},
    {11, {0, 2, 4, 8, 16, 32, 48, 64, 80, 112, 160, 208, 256}},
    {9, {0, 4, 8, 16, 32, 48, 64, 96, 144, 208, 256}},
    {4, {0, 4, 16, 32, 64, 256}},
};

constexpr int kSubframesPerSlot = kSubframesPerFrame / kLevelSlots;
constexpr int kFirstNoisyBin = 2;
constexpr int kMaxDraws = (kMaxBins - 1 - kFirstNoisyBin) * kPartsPerBin;

// A draw is 15 bits of the generator's seed, taken about their middle.
constexpr uint32_t kSeedMultiplier = 214013;
constexpr uint32_t kSeedIncrement = 2531011;
constexpr int kDrawShift = 16;
constexpr int kDrawRange = 0x8000;
constexpr float kEnvelopeScale = 0.5F / kDrawRange;

// Any number of the generator's steps is again a multiplication and an addition, so a spectrum's draws can
// all be made at once. They are listed as the parts lie: of each bin's two, the imaginary part is drawn
// first.
struct SeedLeaps {
  uint32_t multipliers[kMaxDraws];
  uint32_t increments[kMaxDraws];
};

constexpr int PartOfDraw(int draw) { return draw ^ 1; }

constexpr SeedLeaps kLeaps = [] {
  SeedLeaps leaps = {};
  uint32_t multiplier = 1;
  uint32_t increment = 0;
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    leaps.multipliers[PartOfDraw(draw)] = multiplier *= kSeedMultiplier;
    leaps.increments[PartOfDraw(draw)] = increment = increment * kSeedMultiplier + kSeedIncrement;
  }
  return leaps;
}();

uint32_t SeedAtPart(uint32_t seed, int part) {
  return seed * kLeaps.multipliers[part] + kLeaps.increments[part];
}

// The codes 0, 1, 2, 3, 4 stand for 0, 1, -1, 2, -2.
int ReadLevelChange(QDMCReadBits& bits) {
  const int code = QDMCReadCode(bits, CodeTable::kNoiseLevel);
  return code % 2 != 0 ? (code + 1) / 2 : -(code / 2);
}

// The first slot's level, then straight lines that end exactly at the last slot.
bool ReadBandLevels(uint8_t (&levels)[kLevelSlots][kMaxBands], int band, QDMCReadBits& bits) {
  int index = ReadLevelChange(bits) - 1;
  levels[0][band] = static_cast<uint8_t>(index);
  for (int slot = 0; slot < kLevelSlots - 1;) {
    const auto coded_run = QDMCReadExtendedCode(bits, CodeTable::kRun);
    if (!coded_run || slot + *coded_run + 1 >= kLevelSlots) return false;
    const int run = *coded_run + 1;
    const int change = ReadLevelChange(bits);
    for (int step = 1; step <= run; ++step)
      levels[++slot][band] = static_cast<uint8_t>(index + step * change / run);
    index += change;
  }
  return true;
}

void QDMCAddNoiseBand(const Noise& noise, const int16_t* edges, int bins, float amplitude,
                      Spectrum& envelope) {
  const auto part_at = [&](int edge) { return std::min<int>(edges[edge], bins) * kPartsPerBin; };
  for (int part = part_at(0); part < part_at(1); ++part) envelope[part] += amplitude * noise.rising[part];
  for (int part = part_at(1); part < part_at(2); ++part) envelope[part] += amplitude * noise.falling[part];
}

void MakeEnvelope(Noise& noise, const StreamLayout& layout, int channel, int slot) {
  const BandSet& set = kBandSets[layout.band_set];
  Spectrum& envelope = noise.envelopes[channel];
  std::fill_n(envelope.begin(), layout.bins * kPartsPerBin, 0.0F);
  for (int band = 0; band < set.bands; ++band) {
    const float amplitude = QDMCAmplitude(noise.levels[channel][slot][band]) * kEnvelopeScale;
    QDMCAddNoiseBand(noise, set.edges + band, layout.bins, amplitude, envelope);
  }
}

// Answers the seed after the draws. The last bin gets only what the one before it passes on.
[[gnu::always_inline]] inline uint32_t QDMCFillNoise(const Spectrum& envelope, int bins, uint32_t seed,
                                                     Spectrum& spectrum) {
  constexpr int kFirstPart = kFirstNoisyBin * kPartsPerBin;
  const int draws = (bins - 1) * kPartsPerBin - kFirstPart;
  float padded[kPartsPerBin + kMaxDraws + kPartsPerBin];
  float* values = padded + kPartsPerBin;
  std::fill_n(padded, kPartsPerBin, 0.0F);
  std::fill_n(values + draws, kPartsPerBin, 0.0F);

  for (int i = 0; i < draws; ++i) {
    const int draw = static_cast<int>((SeedAtPart(seed, i) >> kDrawShift) % kDrawRange) - kDrawRange / 2;
    values[i] = static_cast<float>(draw) * envelope[kFirstPart + i];
  }
  for (int i = 0; i < draws + kPartsPerBin; ++i) {
    spectrum[kFirstPart + i] = spectrum[kFirstPart + i] - values[i - kPartsPerBin] + values[i];
  }
  return SeedAtPart(seed, PartOfDraw(draws - 1));
}

[[gnu::target("avx2")]] uint32_t FillNoiseAVX2(const Spectrum& envelope, int bins, uint32_t seed,
                                               Spectrum& spectrum) {
  return QDMCFillNoise(envelope, bins, seed, spectrum);
}

}  // namespace

void QDMCMakeNoiseWindows(Noise& noise, const StreamLayout& layout) {
  const BandSet& set = kBandSets[layout.band_set];
  for (int edge = 0; edge <= set.bands; ++edge) {
    const int start = set.edges[edge];
    const int end = set.edges[edge + 1];
    for (int part = start * kPartsPerBin; part < end * kPartsPerBin; ++part) {
      const int bin = part / kPartsPerBin;
      noise.rising[part] = static_cast<float>(bin - start) / static_cast<float>(end - start);
      noise.falling[part] = static_cast<float>(end - bin) / static_cast<float>(end - start);
    }
  }
}

bool QDMCReadNoiseLevels(Noise& noise, const StreamLayout& layout, QDMCReadBits& bits) {
  for (int channel = 0; channel < layout.channels; ++channel) {
    for (int band = 0; band < kBandSets[layout.band_set].bands; ++band) {
      if (!ReadBandLevels(noise.levels[channel], band, bits)) return false;
    }
  }
  return !bits.RanShort();
}

void QDMCSynthNoise(Noise& noise, const StreamLayout& layout, int subframe, SpectralRing* rings,
                    uint32_t& seed) {
  for (int channel = 0; channel < layout.channels; ++channel) {
    if (subframe % kSubframesPerSlot == 0) MakeEnvelope(noise, layout, channel, subframe / kSubframesPerSlot);
    const Spectrum& envelope = noise.envelopes[channel];
    Spectrum& spectrum = rings[channel][subframe];
    seed = HasAVX2() ? FillNoiseAVX2(envelope, layout.bins, seed, spectrum)
                     : QDMCFillNoise(envelope, layout.bins, seed, spectrum);
  }
}

}  // namespace ferrolink::qdmc
