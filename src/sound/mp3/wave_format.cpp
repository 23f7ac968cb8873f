/*
 * Converts between the parameters of a Layer III stream and its wave format record, and works out
 * from them the packet sizes that a sound description needs. MakeWaveFormat and ParametersOf are
 * inverses for the fields that vary. DescribePackets takes the stored block size where there is
 * one and otherwise estimates it with NominalFrameBytes.
 */
#include "sound/mp3/wave_format.h"

#include <algorithm>

namespace ferrolink::mp3 {

Mp3WaveFormat MakeWaveFormat(const StreamParameters& stream) {
  return {.wave = {.format_tag = kWaveTagLayer3,
                   .channels = stream.channels,
                   .samples_per_second = stream.sample_rate,
                   .average_bytes_per_second = stream.bytes_per_second,
                   .block_alignment = 1,
                   .extra_bytes = sizeof(Mp3WaveFormat) - sizeof(WaveFormatRecord)},
          .id = Mp3WaveFormat::kMpegId,
          .flags = stream.flags,
          .block_size = stream.block_size,
          .frames_per_block = stream.frames_per_block};
}

StreamParameters ParametersOf(const Mp3WaveFormat& format) {
  return {.channels = format.wave.channels,
          .sample_rate = format.wave.samples_per_second,
          .bytes_per_second = format.wave.average_bytes_per_second,
          .flags = format.flags,
          .block_size = format.block_size,
          .frames_per_block = format.frames_per_block};
}

// In floating point and in this order, because stored descriptions hold sizes that were rounded so.
uint64_t NominalFrameBytes(uint64_t bit_rate, uint32_t sample_rate) {
  // A Layer III frame of 1152 samples gives 144, and one of 576 gives 72. At 128000 bits per
  // second and 44100 Hz, the result is 417.96, cut to 417.
  const int32_t bytes_per_bit = SamplesPerFrame(sample_rate) / 8;
  return static_cast<uint64_t>(static_cast<double>(bit_rate) / sample_rate * bytes_per_bit);
}

std::optional<SoundPacketInfo> DescribePackets(FourCharTag format, const StreamParameters& stream) {
  // Turning away a rate of 0 here also keeps it from being the divisor in NominalFrameBytes.
  if (stream.sample_rate == 0 || stream.channels < 1 || stream.channels > 2) return std::nullopt;
  const bool variable = stream.flags & Mp3WaveFormat::kVariableBitRate;
  const uint32_t frames = std::max<uint32_t>(stream.frames_per_block, 1);
  const uint64_t bytes =
      stream.block_size > 1
          ? stream.block_size
          : NominalFrameBytes(uint64_t{stream.bytes_per_second} * 8, stream.sample_rate) * frames;

  // Fixed packets are counted as if each channel had its own, so a stereo stream moves two blocks at a time.
  const uint32_t samples = SamplesPerFrame(stream.sample_rate) * (variable ? 1 : frames * stream.channels);
  // The fields are 16 bits wide, and this test makes the casts below lossless. A stereo stream
  // with one frame of 417 bytes per block gives 2304 samples, 417 bytes per packet and 834 per
  // frame.
  if (samples > UINT16_MAX || bytes * stream.channels > UINT16_MAX) return std::nullopt;
  // Only variable packets may have no nominal size.
  if (bytes == 0 && !variable) return std::nullopt;
  return SoundPacketInfo{.size = sizeof(SoundPacketInfo),
                         .format = format,
                         .compression = variable ? kVariablePackets : kFixedPackets,
                         .samples_per_packet = static_cast<uint16_t>(samples),
                         .bytes_per_packet = static_cast<uint16_t>(bytes),
                         .bytes_per_frame = static_cast<uint16_t>(bytes * stream.channels),
                         .bytes_per_sample = sizeof(int16_t)};
}

// Each call returns the place for the next atom, so the order here is the order in memory. The
// caller provides kMp3WaveAtomsBytes at `list`.
void WriteMp3WaveAtoms(uint8_t* list, FourCharTag format, const Mp3WaveFormat& wave_format) {
  list = BeginWaveAtoms(list, format);
  list = PutWaveAtom(list, format, wave_format);
  list = PutWaveAtom(list, kWaveByteOrderAtom, uint16_t{0});
  EndWaveAtoms(list);
}

}  // namespace ferrolink::mp3
