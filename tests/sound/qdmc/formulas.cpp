/*
 * Computes the expected samples by direct summation. Frames add noise and tones to complex
 * spectra, one for each channel and subframe; rendering then turns these into overlapping blocks
 * and sums them to 16-bit samples. The noise seed runs on from frame to frame, so frames must be
 * added in stream order, before rendering.
 */
#include "tests/sound/qdmc/formulas.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>

namespace ferrolink::test {
namespace {

using Spectrum = std::vector<std::complex<double>>;
using std::numbers::pi;

// A list has two edges more than its band count, since band i spans edges i to i + 2. Any other
// count makes `at` throw.
const std::map<int, std::vector<int>> kEdgesByBands = {
    {19, {0, 1, 2, 4, 6, 8, 12, 16, 24, 32, 48, 56, 64, 80, 96, 120, 144, 176, 208, 240, 256}},
    {14, {0, 2, 4, 8, 16, 24, 32, 48, 56, 64, 80, 104, 128, 160, 208, 256}},
    {11, {0, 2, 4, 8, 16, 32, 48, 64, 80, 112, 160, 208, 256}},
    {9, {0, 4, 8, 16, 32, 48, 64, 96, 144, 208, 256}},
    {4, {0, 4, 16, 32, 64, 256}},
};

// Doubles every two entries: entry 8 is 19, entry 9 is 431 / 16 = 26.9, entry 10 is 38. Index 0 is
// silent, though 64, with the same entry, is not.
double Amplitude(int index) {
  const int entry = index & 63;
  if (index <= 0 || entry > 45) return 0;
  return entry % 2 == 0 ? std::ldexp(19, entry / 2 - 4) : std::ldexp(431, entry / 2 - 8);
}

double Sine(int phase) { return std::sin((phase & 511) * pi / 256); }

// Levels move linearly through each run, and the last one holds from there on. From level 10, a
// run of 4 slots to 15 gives 10 + 3 * 5 / 4 = 13 at slot 3.
int LevelAt(const QdmcBand& band, int slot) {
  int level = band.first_level;
  for (const auto& run : band.runs) {
    if (slot <= run.slots) return level + slot * (run.level - level) / run.slots;
    slot -= run.slots;
    level = run.level;
  }
  return level;
}

double Envelope(const QdmcStream& stream, const std::vector<QdmcBand>& bands, int slot, int bin) {
  const int* edge = kEdgesByBands.at(stream.bands).data();
  double sum = 0;
  for (const QdmcBand& band : bands) {
    const double start = edge[0], peak = edge[1], end = edge[2];
    ++edge;
    if (bin < start || bin >= end) continue;
    // Neighbouring triangles overlap: with 4 bands, bin 8 takes 8/12 of the first band and 4/12 of
    // the second.
    const double window = bin < peak ? (bin - start) / (peak - start) : (end - bin) / (end - peak);
    // Levels 0 and 1 are both silent: 0 wraps to 255, whose entry 63 is past the last amplitude.
    sum += Amplitude((LevelAt(band, slot) - 1) & 255) * 0.5 * window;
  }
  return sum;
}

// The spectra of the whole stream, by channel and subframe.
class Synthesis {
 public:
  // The 32 spare spectra take the tails of tones that start late in the last frame; they are not
  // rendered.
  Synthesis(const QdmcStream& stream, size_t frames)
      : stream_(stream),
        subframes_(32 * frames),
        spectra_(stream.channels, std::vector(subframes_ + 32, Spectrum(stream.bins))) {}

  void AddFrame(const QdmcFrame& frame, int first) {
    // The order of the draws is part of the result: by subframe, channel and bin, the imaginary
    // part before the real one.
    for (int subframe = 0; subframe < 32; ++subframe) {
      for (int channel = 0; channel < stream_.channels; ++channel) {
        for (int bin = 2; bin <= stream_.bins - 2; ++bin) {
          const double envelope = Envelope(stream_, frame.bands[channel], subframe / 2, bin);
          const double imaginary = Draw() * envelope;
          Add(channel, first + subframe, bin, {Draw() * envelope, imaginary});
        }
      }
    }
    for (int group = 0; group < 5; ++group) {
      for (const QdmcTone& tone : frame.groups[group]) {
        const int start = first + (tone.slot << (4 - group));
        AddTone(group, start, tone.mode & 1, tone.position, tone.amplitude, tone.phase);
        if (tone.mode < 2) continue;
        AddTone(group, start, 1 - (tone.mode & 1), tone.position, tone.amplitude - tone.amplitude_difference,
                tone.phase - tone.phase_difference + 8);
      }
    }
  }

  Samples Render() const {
    const size_t bins = stream_.bins, channels = stream_.channels, size = 2 * bins;
    Spectrum turns(size);
    for (size_t i = 0; i < size; ++i) turns[i] = std::polar(1.0, 2 * pi * i / size);
    std::vector<double> sums((subframes_ + 1) * bins * channels);
    for (size_t channel = 0; channel < channels; ++channel) {
      for (size_t subframe = 0; subframe < subframes_; ++subframe) {
        const std::complex<double>* spectrum = spectra_[channel][subframe].data();
        for (size_t n = 0; n < size; ++n) {
          double y = 0;
          for (size_t k = 0; k < bins; ++k) {
            // The mask wraps the angle to one turn, which needs `bins` to be a power of two.
            const std::complex<double>& turn = turns.data()[k * n & (size - 1)];
            y += spectrum[k].real() * turn.real() - spectrum[k].imag() * turn.imag();
          }
          sums[(subframe * bins + n) * channels + channel] += y;
        }
      }
    }
    Samples samples(subframes_ * bins * channels);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = std::clamp(std::lround(sums[i]), -32768L, 32767L);
    return samples;
  }

 private:
  double Draw() {
    // Bits 16 to 30 give -0.5 up to just under 0.5; the first draw takes 38, which gives -0.4988.
    seed_ = seed_ * 214013 + 2531011;
    return ((seed_ >> 16 & 0x7FFF) - 16384.0) / 32768;
  }

  // The negated copy in the next bin shapes the block in time by 2 * sin(pi * n / size), which is
  // zero where the block starts. `bin` can be at most `bins - 2`.
  void Add(int channel, int subframe, int bin, std::complex<double> value) {
    spectra_[channel][subframe][bin] += value;
    spectra_[channel][subframe][bin + 1] -= value;
  }

  void AddTone(int group, int start, int channel, int position, int amplitude, int phase) {
    const int bin = position >> (4 - group);
    if (bin + 1 > stream_.bins - 1) return;
    if (group == 4) {
      return Add(channel, start, bin,
                 Amplitude(amplitude) * std::complex(Sine(64 * phase + 128), Sine(64 * phase)));
    }
    const int length = (1 << (5 - group)) - 1;
    for (int k = 0; k < length; ++k) {
      const double value = Amplitude(amplitude) * std::sin(pi * (k + 1) / (length + 1));
      // In 512ths of a turn. In group 0, position 16 falls in bin 1 and turns by 33 << 3 = 264 a
      // subframe, just over half a turn.
      const int angle = 64 * phase - 256 * bin + (k + 1) * ((2 * position + 1) << (group + 3));
      Add(channel, start + k, bin, value * std::complex(Sine(angle), Sine(angle - 128)));
    }
  }

  QdmcStream stream_;
  size_t subframes_;
  std::vector<std::vector<Spectrum>> spectra_;
  uint32_t seed_ = 0;
};

}  // namespace

Samples QdmcFormulaSamples(const QdmcStream& stream, const std::vector<std::optional<QdmcFrame>>& frames) {
  Synthesis synthesis(stream, frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i]) synthesis.AddFrame(*frames[i], static_cast<int>(32 * i));
  }
  return synthesis.Render();
}

}  // namespace ferrolink::test
