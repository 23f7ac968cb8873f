// A stream's parameters, and the sizes that follow from them.
#pragma once

#include <optional>

#include "frame/records/numbers.h"

namespace ferrolink::qdmc {

inline constexpr int kMaxChannels = 2;
inline constexpr int kMaxBins = 256;
inline constexpr int kSubframesPerFrame = 32;

// A packet is four bytes that are not read, a little-endian checksum of all its other bytes, and then bits,
// the lowest of each byte first: the noise levels of each channel, and the five groups of tones.
inline constexpr size_t kChecksumOffset = 4;
inline constexpr size_t kPacketHeaderBytes = 6;

// In the order of the `QDCA` atom. Setting a stream up overwrites the last three.
struct QDMCStreamParams {
  uint32_t version;
  uint32_t channels;
  uint32_t sample_rate;
  uint32_t bit_rate;
  uint32_t frame_size;  // A packet decodes to one frame.
  uint32_t subframe_size;
  uint32_t packet_bytes;
};

struct StreamLayout {
  int channels;
  int bins;  // Of a subframe's spectrum.
  int band_set;
  int packet_bytes;

  // In samples for each channel. A subframe has as many as its spectrum has bins, and a packet decodes to
  // a frame.
  int QDMCSubframeSize() const { return bins; }
  int QDMCFrameSize() const { return bins * kSubframesPerFrame; }
};

// Nothing for parameters that cannot work, or whose packets are too large for a `SoundPacketInfo`.
std::optional<StreamLayout> LayOutStream(const QDMCStreamParams& params);

}  // namespace ferrolink::qdmc
