// A small QDesign Music coder: it writes down the levels and tones that it is told.
#pragma once

#include "host/sound/descriptions.h"
#include "tests/support/bit_writer.h"

namespace ferrolink::test {

// The last three are worked out by hand, so that the coder does not lean on the decoder.
struct QdmcStream {
  int rate, channels, bit_rate;
  int bins, bands;
  size_t packet_bytes;

  size_t FrameSamples() const { return size_t{32} * bins * channels; }
  Bytes Description() const { return host::MakeQDesignDescription(channels, rate, bit_rate); }
};

// Each rate class in mono and stereo, and among them each set of bands.
inline constexpr QdmcStream kQdmcStreams[] = {
    {15999, 1, 20000, 64, 19, 320},  {8000, 2, 3000, 64, 4, 96},       {22050, 1, 8000, 128, 9, 184},
    {16000, 2, 30000, 128, 14, 960}, {32000, 1, 64000, 256, 19, 2048}, {44100, 2, 24000, 256, 11, 556},
};

struct QdmcBand {
  struct Run {
    int slots, level;
  };
  int first_level = 0;
  std::vector<Run> runs = {{15, 0}};
};

struct QdmcTone {
  int slot, position, amplitude, phase;
  int mode = 0, amplitude_difference = 0, phase_difference = 0;
};

struct QdmcFrame {
  std::vector<QdmcBand> bands[2];   // Those that are left out are silent.
  std::vector<QdmcTone> groups[5];  // By slot, then by position.
};

using QdmcBits = BitWriter<BitOrder::kLeastSignificantFirst>;

// A value without a code is escaped.
void PutQdmcCode(QdmcBits& bits, int table, int value);
void PutQdmcExtendedCode(QdmcBits& bits, int table, int value);

Bytes QdmcPayload(const QdmcStream& stream, const QdmcFrame& frame);

// The payload is cut or padded to fit.
Bytes QdmcPacket(const QdmcStream& stream, const Bytes& payload);
inline Bytes QdmcPacket(const QdmcStream& stream, const QdmcFrame& frame) {
  return QdmcPacket(stream, QdmcPayload(stream, frame));
}
void RepairQdmcChecksum(std::span<uint8_t> packet);

// Random levels, and as many random tones as a packet holds.
QdmcFrame FullQdmcFrame(const QdmcStream& stream, Random& random, bool with_noise = true);

}  // namespace ferrolink::test
