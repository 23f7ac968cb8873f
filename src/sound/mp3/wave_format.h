// The MPEG Layer-3 wave format, in which importers describe a stream to the decompressor.
#pragma once

#include "frame/wave_atoms.h"
#include "frame/layer3_header.h"

namespace ferrolink::mp3 {

FERROLINK_BEGIN_PACKED_RECORDS

// Little-endian, as it is stored.
struct Mp3WaveFormat {
  static constexpr uint32_t kAlwaysPadded = 0x1;
  static constexpr uint32_t kNeverPadded = 0x2;
  static constexpr uint32_t kAlwaysCrc = 0x10;
  static constexpr uint32_t kNeverCrc = 0x20;
  static constexpr uint32_t kVariableBitRate = 0x100;

  WaveFormatRecord wave;
  uint16_t id;
  uint32_t flags;
  uint16_t block_size;  // In bytes. Up to 1, it follows from the bit rate.
  uint16_t frames_per_block;
  uint16_t codec_delay;
};

FERROLINK_END_RECORDS

static_assert(sizeof(Mp3WaveFormat) == 30 && offsetof(Mp3WaveFormat, flags) == 20);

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
