// Walking the frames of a constant-rate stream, header by header, and describing them in runs of packets.
#include <algorithm>

#include "frame/layer3_header.h"
#include "sound/mp3/importer.h"

namespace ferrolink::mp3 {
namespace {

constexpr uint32_t kPacketsPerReference = 30;

// The runs of a constant-rate stream, each one reference: runs of 30 packets' bytes from the first frame, one
// right after the other, of which each claims the samples of its whole packets. So a player that takes a
// reference by its sample count, the whole packets that they fill from its offset, is given every byte of
// the run and nothing past it. The last run ends with the last whole frame, and claims its whole packets: a
// frame that passes the last of them is in no packet, and a player does not decode it. A packet's bytes are
// those of unpadded frames, so a long stream of padded ones claims more time than they hold, up to about
// 0.5 %; that is what the description says, and what players rely on. The start of the run under way is kept
// in the walk, so that a stream on its way adds each run once its frames have passed it.
class ConstantRuns {
 public:
  ConstantRuns(mp3ImportGlobals& globals, Media media)
      : walk_(globals.walk),
        media_(media),
        description_(globals.description),
        packets_(*DescribePackets(kSoundLayer3, globals.stream)) {}

  // Whole frames of the stream reach `end`: the runs that they fill close.
  ResultCode WalkedTo(uint32_t end) {
    for (; end - walk_.run_start >= RunBytes(); walk_.run_start += RunBytes()) {
      if (const ResultCode error = Add(RunBytes())) return error;
    }
    return ResultOK;
  }

  // The stream ends at `end`, with a whole frame or with data that cannot be read, whose runs claim the
  // packets that their bytes hold.
  ResultCode End(uint32_t end) {
    if (const ResultCode error = WalkedTo(end)) return error;
    const ResultCode error = Add(end - walk_.run_start);
    walk_.run_start = end;
    return error;
  }

 private:
  uint32_t RunBytes() const { return kPacketsPerReference * packets_.bytes_per_frame; }

  // A run too short for a packet claims nothing, and has no reference.
  ResultCode Add(uint32_t bytes) const {
    const auto samples = static_cast<int32_t>(bytes / packets_.bytes_per_frame * packets_.samples_per_packet);
    if (samples == 0) return ResultOK;
    return AppendMediaSampleReference(media_, walk_.run_start, bytes, 1, description_, samples, 0, nullptr);
  }

  ConstantWalk& walk_;
  Media media_;
  SoundDescHandle description_;
  SoundPacketInfo packets_;
};

// How a walk over the frames of a constant-rate stream stopped.
struct WalkStop {
  ResultCode read = ResultOK;  // Of the piece that could not be read.
  bool ended = false;          // At the stream's end, whose last run is closed.
};

// Walks the whole frames of the piece of `count` bytes in the buffer, read at the read offset, and moves the
// offset past them. The stream ends before the first frame that its description cannot follow.
ResultCode WalkPiece(mp3ImportGlobals& globals, ConstantRuns& runs, uint32_t count, WalkStop& stop) {
  uint32_t whole = 0;  // The bytes of the piece that hold whole frames of the stream.
  const auto end_here = [&] {
    stop.ended = true;
    MoveOn(globals, whole);
    return runs.End(globals.read_offset);
  };
  while (count - whole >= kFrameHeaderBytes) {
    const auto header = ParseFrameHeader(LoadBig32(&globals.buffer[whole]));
    if (!header || static_cast<uint32_t>(header->sample_rate) != globals.stream.sample_rate ||
        header->channels != globals.stream.channels) {
      return end_here();
    }
    if (count - whole < static_cast<uint32_t>(header->bytes)) break;
    globals.walk.bit_rates.Add(header->bit_rate);
    if (globals.walk.bit_rates.Period() == 0) return end_here();
    whole += static_cast<uint32_t>(header->bytes);
  }
  MoveOn(globals, whole);
  return runs.WalkedTo(globals.read_offset);
}

// Follows the frames of a constant-rate stream, header by header, from the read offset to `to`, the piece in
// the buffer first when one of `in_buffer` bytes was read there: for as long as its description can, frames
// of its rate and channels, whose bit rates repeat in a period of up to four frames as those that it was
// made from did, one right after the other. The track ends before the first frame that breaks that, as
// before bytes that are no frame (a tag, zeros, lost sync) or a frame cut short: none of them holds time
// that the description can give. A walk that reaches the bytes still on their way waits there, the run
// under way still open.
ResultCode WalkConstantRate(mp3ImportGlobals& globals, ConstantRuns& runs, uint32_t to, uint32_t in_buffer,
                            WalkStop& stop) {
  for (uint32_t count = in_buffer;; count = 0) {
    const uint32_t offset = globals.read_offset;
    if (count == 0) {
      const uint32_t left = to - std::min(to, offset);
      if (left < kFrameHeaderBytes) break;
      count = std::min(left, globals.buffer_size);
      stop.read = ReadAt(globals.data_handler, globals.buffer, offset, count);
      if (stop.read) return ResultOK;
    }
    if (const ResultCode error = WalkPiece(globals, runs, count, stop); error || stop.ended) return error;
    if (offset + count >= to || globals.read_offset == offset) break;
  }
  // What is left by `to` is the start of a frame: still on its way, or cut off at the end of the data.
  if (to != globals.file_size) return ResultOK;
  stop.ended = true;
  return runs.End(globals.read_offset);
}

}  // namespace

void StartConstantWalk(mp3ImportGlobals& globals, uint32_t data_start) {
  globals.read_offset = data_start;
  globals.bytes_left = globals.file_size - data_start;
  globals.walk.bit_rates.Reset();
  globals.walk.run_start = data_start;
}

ResultCode WalkWholeConstantRate(mp3ImportGlobals& globals, Media media, uint32_t data_start) {
  StartConstantWalk(globals, data_start);
  ConstantRuns runs(globals, media);
  WalkStop stop;
  const ResultCode error = WalkConstantRate(globals, runs, globals.file_size, 0, stop);
  if (!error && stop.read) return runs.End(globals.file_size);
  return error;
}

ResultCode WalkArrivedFrames(mp3ImportGlobals& globals, Media media, uint32_t in_buffer, bool& ended) {
  ConstantRuns runs(globals, media);
  WalkStop stop;
  globals.walk.walked_to = ArrivedTo(globals);
  ResultCode error = WalkConstantRate(globals, runs, globals.walk.walked_to, in_buffer, stop);
  if (stop.read == ErrDataOutOfRange) {
    globals.walk.walked_to = globals.read_offset;  // What the data said had come had not.
  } else if (!error && stop.read) {
    stop.ended = true;
    error = runs.End(globals.read_offset);
  }
  ended = stop.ended || error;
  globals.recorded = MediaDuration(media);
  globals.unplaced = globals.recorded - globals.placed;
  return error;
}

}  // namespace ferrolink::mp3
