/*
 * Cuts a byte buffer into frames, in two states told apart by stream_rate. At 0, FindStream
 * searches for a header that can be relied on; otherwise MpegFrameSyncNext expects a header of
 * that rate right at the front of rest, and a mismatch sets the state back to 0. Bytes leave rest
 * only from its front, so an unfinished frame waits there for more data.
 */
#include "sound/mp3/frame_sync.h"

namespace ferrolink::mp3 {
namespace {

std::optional<FrameHeader> HeaderAt(ByteSpan data, size_t offset) {
  return ParseFrameHeader(LoadBig32(data.data() + offset));
}

// Passes over everything that cannot be the start of a stream. False when the data do not hold one yet.
bool FindStream(MpegFrameSync& sync) {
  for (; sync.rest.size() >= kFrameHeaderBytes; sync.rest = sync.rest.subspan(1)) {
    const auto first = HeaderAt(sync.rest, 0);
    if (!first) continue;
    const size_t length = first->bytes;
    // A first frame of 417 bytes needs 421 here, so that the header after it can be read too.
    if (sync.rest.size() >= length + kFrameHeaderBytes) {
      const auto second = HeaderAt(sync.rest, length);
      if (!second || second->sample_rate != first->sample_rate) continue;
    } else if (!sync.trusts_packets || sync.rest.size() != length) {
      // Too few bytes to confirm the candidate. Final data will bring no more, so the search moves
      // on a byte; otherwise rest stays at the candidate, to be tried again.
      if (sync.is_final) continue;
      return false;
    }
    sync.stream_rate = first->sample_rate;
    return true;
  }
  return false;
}

}  // namespace

MpegStatus MpegFrameSyncNext(MpegFrameSync& sync) {
  const MpegStatus ran_out = sync.is_final ? MpegStatus::kEndOfData : MpegStatus::kNeedsInput;
  if (sync.stream_rate == 0 && !FindStream(sync)) return ran_out;
  if (sync.rest.size() < kFrameHeaderBytes) return ran_out;

  const auto header = HeaderAt(sync.rest, 0);
  if (!header || header->sample_rate != sync.stream_rate) {
    // Nothing is skipped, so the next search starts at the very byte that failed and can take up a
    // stream of another rate there.
    sync.stream_rate = 0;
    return MpegStatus::kSyncLost;
  }
  const size_t length = header->bytes;
  if (sync.rest.size() < length) return ran_out;
  sync.header = *header;
  sync.frame = sync.rest.first(length);
  sync.rest = sync.rest.subspan(length);
  return MpegStatus::kFrame;
}

}  // namespace ferrolink::mp3
