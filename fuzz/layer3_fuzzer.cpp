// The input is a byte of choices, the length of the atom list, the list, and then the stream.
#include <cstdlib>

#include "frame/byte_reader.h"
#include "fuzz/harness.h"
#include "tests/support/layer3.h"
#include "tests/support/sound.h"

namespace {

using namespace ferrolink;
using test::Bytes;

constexpr uint8_t kVariable = 0x1;
constexpr uint8_t kStereo = 0x2;
constexpr int kPieceSizeShift = 2;

// A placeholder of eight bytes can stand for a hundred frames.
constexpr int kMostReads = 64;

Bytes Seed(const test::Layer3Stream& stream, const Bytes& data) {
  const Bytes atoms = test::Layer3WaveAtoms(stream);
  const int choices =
      (stream.variable ? kVariable : 0) | (stream.channels == 2 ? kStereo : 0) | 9 << kPieceSizeShift;
  return test::ByteWriter().Byte(choices).Byte(atoms.size()).Add(atoms).Add(data);
}

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  ByteReader in(input);
  const uint8_t choices = in.Byte();
  const ByteSpan atoms = in.Take(in.Byte());
  const size_t piece_size = choices >> kPieceSizeShift;
  const auto pieces = test::CutIntoPieces(in.Rest(), 1 + 3 * piece_size * piece_size);
  const Bytes description = host::MakeSoundDescription(
      choices & kVariable ? kSoundLayer3Variable : kSoundLayer3, choices & kStereo ? 2 : 1, 16, 32000, atoms);
  host::SoundStream stream;
  if (stream.Open(description, test::SupplyOf(pieces))) return;
  ByteSpan samples;
  for (int read = 0; read < kMostReads; ++read) {
    // Atoms without a wave format fail the first read. Data, however damaged, fail none.
    if (stream.Read(samples) && read > 0) std::abort();
    if (test::SamplesOf(samples).empty()) break;
  }
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<Bytes> seeds;
  for (const test::Layer3Stream& stream : {test::Layer3Stream{2, 44100, 64000},
                                           {1, 48000, 32000, true},
                                           {2, 32000, 320000, true},
                                           {1, 32000, 32000, false, 288, 2}}) {
    seeds.push_back(Seed(stream, test::Join(test::MakeLayer3Frames(stream, 4))));
  }
  const Bytes placeholder = {'A', 'C', 'M', 0, 'c', 'r', 'c', 0};
  seeds.push_back(Seed({2, 32000, 32000, false, 8, 9}, test::Join({placeholder, placeholder})));
  // MPEG-2 in joint stereo, and MPEG-2.5.
  for (const auto& [header, size] : {std::pair(0xFFF34470, 96), std::pair(0xFFE218C0, 72)}) {
    const Bytes frame = test::ByteWriter().Big32(header).Zeros(2).Add(test::Random().Noise(size - 6));
    seeds.push_back(Seed({.variable = true}, test::Join({frame, frame, frame})));
  }
  return seeds;
}
