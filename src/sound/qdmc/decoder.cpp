#include "sound/qdmc/decoder.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "sound/qdmc/noise.h"
#include "sound/qdmc/tones.h"
#include "sound/qdmc/transform.h"

namespace ferrolink::qdmc {
namespace {

constexpr size_t kKeptPacketLimit = 4096;  // Only smaller packets are kept.
constexpr int kReplayedToneGroups = 2;     // Short tones are attacks, which must not be heard twice.

}  // namespace

struct QDMCDecoder {
  StreamLayout layout;
  int subframe;
  bool frame_is_good;  // Otherwise only the tones of the frame before sound on.

  // The last good packet stands in for a damaged one, but not twice running.
  bool can_replay;
  uint8_t kept_packet[kKeptPacketLimit];

  Noise noise;
  Tones tones;
  SpectralRing rings[kMaxChannels];
  Transform transform;
};

namespace {

bool QDMCCheckPacket(ByteSpan packet) {
  const uint8_t* checksum = &packet[kChecksumOffset];
  const uint32_t sum = std::accumulate(packet.begin(), packet.end(), 0U) - checksum[0] - checksum[1];
  return static_cast<uint16_t>(sum) == LoadLittle16(checksum);
}

bool ReadPayload(QDMCDecoder& decoder, ByteSpan packet, int kept_groups) {
  QDMCReadBits bits(packet.subspan(kPacketHeaderBytes));
  return QDMCReadNoiseLevels(decoder.noise, decoder.layout, bits) &&
         QDMCReadTones(decoder.tones, decoder.layout, bits, kept_groups);
}

// Answers whether the frame has levels and tones, its own or those of the one before.
bool ReadFrame(QDMCDecoder& decoder, ByteSpan packet) {
  if (QDMCCheckPacket(packet) && ReadPayload(decoder, packet, kToneGroups)) {
    decoder.can_replay = packet.size() < kKeptPacketLimit;
    if (decoder.can_replay) std::ranges::copy(packet, decoder.kept_packet);
    return true;
  }
  return std::exchange(decoder.can_replay, false) &&
         ReadPayload(decoder, {decoder.kept_packet, packet.size()}, kReplayedToneGroups);
}

// Takes the frame a subframe further, into the spectra and the transforms. Answers the subframe, whose
// samples are then ready to be overlapped.
int QDMCDecodeFrameStep(QDMCDecoder& decoder, const uint8_t* packet, uint32_t& noise_seed) {
  const StreamLayout& layout = decoder.layout;
  const int subframe = decoder.subframe;
  if (subframe == 0) decoder.frame_is_good = ReadFrame(decoder, ByteSpan(packet, layout.packet_bytes));
  if (decoder.frame_is_good) {
    QDMCSynthNoise(decoder.noise, layout, subframe, decoder.rings, noise_seed);
    QDMCSynthTones(decoder.tones, subframe, decoder.rings);
  }
  for (int channel = 0; channel < layout.channels; ++channel) {
    QDMCInverseTransform(decoder.transform, layout, channel, subframe, decoder.rings[channel][subframe]);
  }
  decoder.subframe = (subframe + 1) % kSubframesPerFrame;
  return subframe;
}

}  // namespace

QDMCDecoder* QDMCNewDecoder() {
  auto* decoder = static_cast<QDMCDecoder*>(std::calloc(1, sizeof(QDMCDecoder)));
  if (!decoder) return nullptr;
  QDMCBuildSineTable(decoder->tones);
  if (!AllocateTransform(decoder->transform)) QDMCDisposeDecoder(decoder);
  return decoder;
}

void QDMCDisposeDecoder(QDMCDecoder*& decoder) {
  if (decoder) FreeTransform(decoder->transform);
  std::free(std::exchange(decoder, nullptr));
}

void QDMCInitStream(QDMCDecoder& decoder, const StreamLayout& layout) {
  decoder.layout = layout;
  decoder.subframe = 0;
  decoder.can_replay = false;
  std::memset(decoder.rings, 0, sizeof decoder.rings);
  QDMCMakeNoiseWindows(decoder.noise, layout);
  PlanTransform(decoder.transform, layout);
}

void QDMCDecodeSubframe(QDMCDecoder& decoder, const uint8_t* packet, int16_t* samples, uint32_t& noise_seed) {
  const int subframe = QDMCDecodeFrameStep(decoder, packet, noise_seed);
  OverlapAdd(decoder.transform, decoder.layout, subframe, samples);
}

}  // namespace ferrolink::qdmc
