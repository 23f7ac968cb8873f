// The decoder kit's frame sync object: finds the Layer III frames in a buffer. It owns nothing, so it is a
// plain value that needs no destroying.
#pragma once

#include "frame/byte_reader.h"
#include "frame/layer3_header.h"

namespace ferrolink::mp3 {

// The kit's status words. The top two bits say how grave one is: 10 calls for another try, 11 is fatal.
enum class MpegStatus : uint32_t {
  kFrame = 0,
  kNeedsInput = 0x81010001,
  kSyncLost = 0x81010002,
  kEndOfData = 0x81010004,
  kFatal = 0xC1010001,
};

struct MpegFrameSync {
  ByteSpan rest;  // Not yet passed over. Whoever has more data lengthens it.
  bool is_final = false;
  // Lets a first frame do without a second when it ends exactly where the data do, as a packet does.
  bool trusts_packets = false;
  int32_t stream_rate = 0;  // Of the frames that it is following; 0 while it searches.

  // The frame that was found last.
  FrameHeader header = {};
  ByteSpan frame;
};

inline MpegFrameSync MpegFrameSyncConstruct(ByteSpan data) { return {.rest = data}; }
inline void MpegFrameSyncMarkFinal(MpegFrameSync& sync) { sync.is_final = true; }

// Moves past the next whole frame. A first header counts only when the one after it agrees in version, layer
// and sample rate; when a later one does not, the answer is `kSyncLost` and the next call searches again.
// Running out is `kNeedsInput`, or `kEndOfData` once the data are final. Nothing is fatal.
MpegStatus MpegFrameSyncNext(MpegFrameSync& sync);

}  // namespace ferrolink::mp3
