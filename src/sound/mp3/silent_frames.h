// Placeholder packets, which an encoder leaves where it has no frames yet, and the frames that stand in.
#pragma once

#include "frame/byte_reader.h"

namespace ferrolink::mp3 {

bool IsPlaceholderPacket(ByteSpan packet);

struct SilentFrame {
  static constexpr size_t kMaxBytes = 144;

  size_t size;
  uint8_t bytes[kMaxBytes];
};

// At the lowest bit rate. Empty at a sample rate that Layer III does not have.
SilentFrame MakeSilentFrame(int32_t sample_rate, int32_t channels);

}  // namespace ferrolink::mp3
