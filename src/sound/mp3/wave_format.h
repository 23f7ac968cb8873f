// What the MPEG Layer-3 wave format says of a stream, and the packets that the decompressor makes of it.
#pragma once

#include "frame/layer3_header.h"
#include "frame/wave_atoms.h"

namespace ferrolink::mp3 {

// What the wave format says of a stream; its other fields never vary.
struct StreamParameters {
  uint16_t channels;
  uint32_t sample_rate;  // 0 while the stream is not known.
  uint32_t bytes_per_second;
  uint32_t flags;
  uint16_t block_size;
  uint16_t frames_per_block;
};

Mp3WaveFormat MakeWaveFormat(const StreamParameters& stream);
StreamParameters ParametersOf(const Mp3WaveFormat& format);

// The length of the average frame, rounded down. The sample rate is not 0.
uint64_t NominalFrameBytes(uint64_t bit_rate, uint32_t sample_rate);

// The stream's packets, as a sound description and `kPacketInfoSelector` give them. Nothing for a stream that
// is not known or cannot be, or whose packets are too large to describe.
std::optional<SoundPacketInfo> DescribePackets(FourCharTag format, const StreamParameters& stream);

// `frma`, the wave format in an atom typed by `format`, `enda` and the terminator.
inline constexpr size_t kMp3WaveAtomsBytes = kWaveAtomListBytes<Mp3WaveFormat, uint16_t>;
void WriteMp3WaveAtoms(uint8_t* list, FourCharTag format, const Mp3WaveFormat& wave_format);

}  // namespace ferrolink::mp3
