/*
 * Recognises packets that open with a fixed eight-byte mark, and builds a silent Layer III frame
 * by trying header words until one parses to the wanted sample rate.
 */
#include "sound/mp3/silent_frames.h"

#include <algorithm>

#include "frame/layer3_header.h"

namespace ferrolink::mp3 {
namespace {

constexpr uint8_t kPlaceholderMark[] = {'A', 'C', 'M', 0, 'c', 'r', 'c', 0};
constexpr uint16_t kSilentFrameCrc = 0xFECA;  // A mark rather than a checksum; the kit does not test it.

}  // namespace

bool IsPlaceholderPacket(ByteSpan packet) {
  // The size test must come first: taking eight bytes from a shorter span is undefined.
  return packet.size() >= sizeof kPlaceholderMark &&
         std::ranges::equal(packet.first(sizeof kPlaceholderMark), kPlaceholderMark);
}

SilentFrame MakeSilentFrame(int32_t sample_rate, int32_t channels) {
  using namespace header_word;
  // The protection bit stays clear, which in MPEG audio announces a CRC after the header.
  const uint32_t common = kSync.With(kSyncPattern) | kLayer.With(kLayer3) | kBitRateIndex.With(1) |
                          kChannelMode.With(channels == 2 ? 0 : kSingleChannel);
  // Zeroed side information claims no coded data, hence the silence; size stays 0 if no rate
  // matches.
  SilentFrame frame = {};
  for (const MpegVersion version : {kMpeg1, kMpeg2, kMpeg25}) {
    for (uint32_t index = 0; index < std::size(kSampleRates[version]); ++index) {
      const uint32_t word = common | header_word::kVersion.With(version) | kSampleRateIndex.With(index);
      const auto header = ParseFrameHeader(word);
      if (!header || header->sample_rate != sample_rate) continue;
      frame.size = header->bytes;
      StoreBig32(frame.bytes, word);
      StoreBig16(frame.bytes + kFrameHeaderBytes, kSilentFrameCrc);
    }
  }
  return frame;
}

}  // namespace ferrolink::mp3
