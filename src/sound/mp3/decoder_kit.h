// The Layer III decoder kit: bytes in, frames of 16-bit samples out. Our own sync object finds the frames, so
// libmpg123 sees nothing but whole ones and holds no backlog.
#pragma once

#include "sound/mp3/frame_sync.h"

struct mpg123_handle_struct;

namespace ferrolink::mp3 {

inline constexpr size_t kInputRingBytes = 8192;
inline constexpr size_t kMaxFrameOutputBytes = kMaxFrameSamples * 2 * sizeof(int16_t);

// Starts zero-filled and must not move. The calls from `MpegLayer3DecoderSetChannels` on need it constructed.
struct MpegLayer3Decoder {
  mpg123_handle_struct* handle;
  int32_t channels;
  MpegFrameSync sync;  // Its `rest` is the input that waits in the ring.
  uint8_t ring[kInputRingBytes];
};

// False when memory is short.
bool MpegLayer3DecoderConstruct(MpegLayer3Decoder& decoder);
void MpegLayer3DecoderDestroy(MpegLayer3Decoder& decoder);

// Drops the waiting input and all that earlier frames left behind.
void MpegLayer3DecoderReset(MpegLayer3Decoder& decoder);

// Frames come out with 1 or 2 channels, whichever they were coded with. A change resets the decoder.
void MpegLayer3DecoderSetChannels(MpegLayer3Decoder& decoder, int32_t channels);

// The input that waits in the ring, and the room beside it.
inline size_t MpegLayer3InputFill(const MpegLayer3Decoder& decoder) { return decoder.sync.rest.size(); }
inline size_t MpegLayer3InputFree(const MpegLayer3Decoder& decoder) {
  return kInputRingBytes - MpegLayer3InputFill(decoder);
}

// Answers how many of the bytes the ring took. After `kNeedsInput` it has room for several frames.
size_t MpegLayer3DecoderFill(MpegLayer3Decoder& decoder, ByteSpan data);

// Decodes the next frame into `output`, which has room for `kMaxFrameOutputBytes`. A frame that is damaged,
// or leans on frames that never came, gives silence.
MpegStatus MpegLayer3DecodeFrame(MpegLayer3Decoder& decoder, uint8_t* output, size_t& written);

}  // namespace ferrolink::mp3
