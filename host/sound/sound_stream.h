// Sound as a stream of samples, decoded as it is read, in memory that does not grow with its length.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "host/owners.h"

namespace ferrolink::host {

// Interleaved and little-endian.
struct SampleFormat {
  FourCharTag encoding = 0;  // `kSoundLittle16` (signed, of any width), `kSoundUnsigned8` or one of the laws.
  int32_t channels = 0;
  int32_t bytes_per_sample = 0;
  uint32_t rate = 0;

  size_t FrameBytes() const { return static_cast<size_t>(channels) * bytes_per_sample; }
  bool operator==(const SampleFormat&) const = default;
};

// A rate that is too high for a description is 0 there, and its media's time scale tells it.
constexpr uint32_t SampleRate(UFixed16 described, uint32_t time_scale) {
  return described ? static_cast<uint32_t>((uint64_t{described} + kFixedOne / 2) / kFixedOne) : time_scale;
}

// Puts the next piece of the stored sound into `piece`, which comes empty and at the end stays so. Variable
// packets must come whole; anything else may be cut anywhere. What is left at the end, less than a packet,
// is not used.
using SoundSupply = std::function<ResultCode(std::vector<uint8_t>& piece)>;

// Compressed sound comes out as 16-bit samples; uncompressed sound, A-law and mu-law come out as they are.
class SoundStream {
 public:
  SoundStream() = default;
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // A stream is opened once. The description is a `SoundDescRecord` with its extensions.
  // `ErrNoSoundDecompressor` when no component serves its format.
  ResultCode Open(std::span<const uint8_t> description, SoundSupply supply, uint32_t time_scale = 0);

  // All the samples of a sound media, which must outlive the stream, whatever its track's edits.
  ResultCode Open(Media media);

  const SampleFormat& Format() const { return format_; }

  // The unit in which the stored sound is used; what is left over at the end is not, unless it goes to a
  // decompressor. 1 for variable packets.
  size_t PacketBytes() const { return packet_bytes_; }

  // How much of a media's run of `count` samples and `bytes` bytes the stream takes: of fixed packets, as a
  // platform reads a reference to them, the whole packets that its samples claim, whatever its size says;
  // of anything else, its bytes.
  uint64_t BytesOfRun(int32_t count, uint32_t bytes) const;

  // How much of the stored sound has been used.
  uint64_t BytesUsed() const { return bytes_used_; }

  // The next whole sample frames, which hold until the next call. Empty at the end.
  ResultCode Read(std::span<const uint8_t>& samples);

 private:
  ResultCode OpenDecompressor(const SoundDescRecord& fields, std::span<const uint8_t> wave_atoms);
  ResultCode TakePackets(std::span<uint8_t>& packets);
  ResultCode FillRecord(SoundDataRecord& record);

  SampleFormat format_;
  SoundSupply supply_;
  UniqueInstance decompressor_;
  size_t packet_bytes_ = 0;
  int32_t packet_samples_ = 0;  // 0 for variable packets.

  std::vector<uint8_t> piece_;
  std::vector<uint8_t> stored_;  // Supplied; the first `taken_` bytes have been handed on.
  size_t taken_ = 0;
  uint64_t bytes_used_ = 0;
  bool supply_ended_ = false;
};

}  // namespace ferrolink::host
