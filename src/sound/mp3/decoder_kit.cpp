/*
 * Packs input at the front of a ring, lets the sync object pick out the next frame, and has
 * libmpg123 turn it into samples that are copied to the caller's buffer. The sync object's `rest`
 * links the steps: Fill extends it, and DecodeFrame takes the next frame through it.
 */
#include "sound/mp3/decoder_kit.h"

#include <mpg123.h>

#include <algorithm>
#include <utility>

namespace ferrolink::mp3 {
namespace {

// Each frame gives its samples as soon as it is fed, and none is trimmed or taken for a summary of the rest:
// a track's times count them all.
constexpr long kLibraryFlags = MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME;
constexpr long kEveryRate = 0;

bool DecodeWithLibrary(mpg123_handle* handle, ByteSpan frame, uint8_t* output, size_t& written) {
  if (mpg123_feed(handle, frame.data(), frame.size()) != MPG123_OK) return false;
  unsigned char* samples = nullptr;
  size_t bytes = 0;
  int result = mpg123_decode_frame(handle, nullptr, &samples, &bytes);
  // The library announces a new format with a call that gives no samples, so a second call fetches
  // them.
  if (result == MPG123_NEW_FORMAT) result = mpg123_decode_frame(handle, nullptr, &samples, &bytes);
  // The size is checked before the copy, since the output need hold no more than
  // `kMaxFrameOutputBytes`.
  if (result != MPG123_OK || bytes > kMaxFrameOutputBytes) return false;
  std::copy_n(samples, bytes, output);
  written = bytes;
  return true;
}

}  // namespace

bool MpegLayer3DecoderConstruct(MpegLayer3Decoder& decoder) {
  MpegLayer3DecoderDestroy(decoder);
  decoder.handle = mpg123_new(nullptr, nullptr);
  if (!decoder.handle) return false;
  mpg123_param(decoder.handle, MPG123_FLAGS, kLibraryFlags, 0);
  mpg123_param(decoder.handle, MPG123_INDEX_SIZE, 0, 0);  // Nobody seeks.
  // Destroy has set `channels` to 0, so 2 counts as a change here: the output format is set and
  // the feed is opened, which must happen before a frame is fed.
  MpegLayer3DecoderSetChannels(decoder, 2);
  return true;
}

void MpegLayer3DecoderDestroy(MpegLayer3Decoder& decoder) {
  if (decoder.handle) mpg123_delete(std::exchange(decoder.handle, nullptr));
  decoder.channels = 0;
}

void MpegLayer3DecoderReset(MpegLayer3Decoder& decoder) {
  decoder.sync = {.trusts_packets = true};
  if (decoder.handle) mpg123_open_feed(decoder.handle);
}

void MpegLayer3DecoderSetChannels(MpegLayer3Decoder& decoder, int32_t channels) {
  if (std::exchange(decoder.channels, channels) == channels) return;
  // Clearing the accepted formats first leaves the one set below as the only choice.
  mpg123_format_none(decoder.handle);
  mpg123_format2(decoder.handle, kEveryRate, channels == 1 ? MPG123_MONO : MPG123_STEREO,
                 MPG123_ENC_SIGNED_16);
  MpegLayer3DecoderReset(decoder);
}

size_t MpegLayer3DecoderFill(MpegLayer3Decoder& decoder, ByteSpan data) {
  const size_t waiting = MpegLayer3InputFill(decoder);
  const size_t taken = std::min(data.size(), MpegLayer3InputFree(decoder));
  // The waiting bytes lie in the same ring and may overlap their new place, hence memmove. With
  // 100 waiting, up to 8092 new ones follow them.
  if (waiting > 0) std::memmove(decoder.ring, decoder.sync.rest.data(), waiting);
  std::copy_n(data.data(), taken, decoder.ring + waiting);
  decoder.sync.rest = {decoder.ring, waiting + taken};
  return taken;
}

MpegStatus MpegLayer3DecodeFrame(MpegLayer3Decoder& decoder, uint8_t* output, size_t& written) {
  written = 0;
  const MpegStatus status = MpegFrameSyncNext(decoder.sync);
  if (status != MpegStatus::kFrame) return status;
  if (DecodeWithLibrary(decoder.handle, decoder.sync.frame, output, written)) return MpegStatus::kFrame;
  mpg123_open_feed(decoder.handle);  // So that the next frame finds nothing left of this one.
  return MpegStatus::kFatal;
}

}  // namespace ferrolink::mp3
