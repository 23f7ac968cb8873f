// The kit is kept about a second ahead of the frames that come out, and what it still holds goes out before
// more is taken from the source. So no frame is lost, however many of them a packet holds.
#include "frame/sound_decompressor.h"
#include "sound/mp3/decompressor.h"
#include "sound/mp3/silent_frames.h"

namespace ferrolink::mp3 {
namespace {

// In packet mode a record is measured in bytes; otherwise in samples, and its byte count, if it tells one,
// is not read: a record of fixed packets holds as many as its samples claim.
bool InPacketMode(const mp3DecompGlobals& globals) {
  const SoundDataRecord& record = *globals.source_data;
  return globals.packet_info.compression == kVariablePackets && (record.flags & SoundDataRecord::kExtended) &&
         (record.extended_flags & SoundDataRecord::kWholePackets);
}

bool SourceDataIsSpent(const mp3DecompGlobals& globals) {
  const SoundDataRecord& record = *globals.source_data;
  return InPacketMode(globals) ? record.buffer_bytes <= 0
                               : record.sample_count < globals.packet_info.samples_per_packet;
}

// Gives the kit more while it holds less than one second of the stream, by the bit rate of the frame just
// decoded, or until `feed` can give it nothing more.
template <class Feed>
void KeepASecondAhead(mp3DecompGlobals& globals, Feed& feed) {
  constexpr size_t kBitsPerByte = 8;
  const size_t one_second = static_cast<size_t>(globals.decoder.sync.header.bit_rate) / kBitsPerByte;
  while (MpegLayer3InputFill(globals.decoder) < one_second && feed()) {
  }
}

// Decodes into the output area until it holds `wanted` bytes or `feed` answers that it could give the kit
// nothing more. After each frame the kit is given more while it holds less than a second of the stream, by
// the bit rate of that frame; so the kit holds what a new buffer from the source will follow.
template <class Feed>
size_t DecodeFrames(mp3DecompGlobals& globals, size_t wanted, Feed feed) {
  size_t produced = 0;
  while (produced < wanted && produced + kMaxFrameOutputBytes <= kOutputAreaBytes) {
    size_t written = 0;
    const MpegStatus status = MpegLayer3DecodeFrame(globals.decoder, globals.output_area + produced, written);
    produced += written;
    if (status == MpegStatus::kFrame) KeepASecondAhead(globals, feed);
    if (status == MpegStatus::kNeedsInput && !feed()) break;
    if (status == MpegStatus::kFatal) {
      globals.feed = {};
      break;
    }
  }
  return produced;
}

size_t DecodeVariablePacket(mp3DecompGlobals& globals) {
  SoundDataRecord& record = *globals.source_data;
  const size_t wanted = globals.packet_info.samples_per_packet * globals.output.channels * kOutputSampleBytes;
  return DecodeFrames(globals, wanted, [&] {
    if (record.buffer_bytes <= 0) return false;
    const size_t taken = MpegLayer3DecoderFill(globals.decoder, ByteSpan(record.buffer, record.buffer_bytes));
    record.buffer += taken;
    record.buffer_bytes -= static_cast<int32_t>(taken);
    return taken > 0;
  });
}

// Gives the kit the next packet, or as much of it as fits; a silent frame goes in whole or not at all. False
// when none is left, or when the kit has no room for any of it.
bool mp3DecompFeed(mp3DecompGlobals& globals) {
  PacketFeed& feed = globals.feed;
  if (feed.rest_of_packet.empty() && feed.silent_frames == 0) {
    if (feed.packets.empty()) return false;
    const ByteSpan packet =
        feed.packets.first(std::min<size_t>(feed.packets.size(), globals.packet_info.bytes_per_packet));
    feed.packets = feed.packets.subspan(packet.size());
    if (IsPlaceholderPacket(packet)) {
      feed.silent_frames = std::max<int32_t>(globals.stream.frames_per_block, 1);
    } else {
      feed.rest_of_packet = packet;
    }
  }
  if (feed.silent_frames > 0) {
    const SilentFrame frame =
        MakeSilentFrame(globals.output.sample_rate / kFixedOne, globals.output.channels);
    if (MpegLayer3InputFree(globals.decoder) < frame.size) return false;
    MpegLayer3DecoderFill(globals.decoder, {frame.bytes, frame.size});
    --feed.silent_frames;
    return true;
  }
  const size_t taken = MpegLayer3DecoderFill(globals.decoder, feed.rest_of_packet);
  feed.rest_of_packet = feed.rest_of_packet.subspan(taken);
  return taken > 0;
}

size_t mp3DecompDecodeBytes(mp3DecompGlobals& globals) {
  return DecodeFrames(globals, kOutputAreaBytes, [&] { return mp3DecompFeed(globals); });
}

// Packets that stay in place are taken from the end of the buffer.
ByteSpan TakeFixedPacket(mp3DecompGlobals& globals) {
  SoundDataRecord& record = *globals.source_data;
  const int32_t samples = globals.packet_info.samples_per_packet;
  const size_t bytes = globals.packet_info.bytes_per_frame;
  record.sample_count -= samples;
  if (globals.packets_in_place) return {record.buffer + record.sample_count / samples * bytes, bytes};
  return {std::exchange(record.buffer, record.buffer + bytes), bytes};
}

size_t DecodeFixedPackets(mp3DecompGlobals& globals) {
  size_t produced = mp3DecompDecodeBytes(globals);
  while (produced == 0 && !SourceDataIsSpent(globals)) {
    globals.feed.packets = TakeFixedPacket(globals);
    produced = mp3DecompDecodeBytes(globals);
  }
  return produced;
}

// Fills the output record, and answers whether there are samples in it.
bool DecodeSourceData(mp3DecompGlobals& globals) {
  const size_t bytes = InPacketMode(globals) ? DecodeVariablePacket(globals) : DecodeFixedPackets(globals);
  globals.output.buffer = globals.output_area;
  globals.output.sample_count = static_cast<int32_t>(bytes) / (globals.output.channels * kOutputSampleBytes);
  return bytes > 0;
}

ResultCode PullFirstRecord(mp3DecompGlobals& globals) {
  SoundDataRecord* record = nullptr;
  if (const ResultCode error = PullSourceRecord(globals.source, record)) return error;
  const auto packet_info = DescribePackets(globals.own_subtype, globals.stream);
  if (!packet_info) return ErrBadParameter;
  if (!globals.decoder.handle) return ErrOutOfMemory;

  globals.source_data = record;
  globals.packet_info = *packet_info;
  globals.packets_in_place = record->flags & SoundDataRecord::kPacketsInPlace;
  globals.output.flags = record->flags & ~SoundDataRecord::kExtended;
  globals.output.sample_rate = record->sample_rate;
  globals.output.channels = record->channels == 1 ? 1 : 2;
  MpegLayer3DecoderSetChannels(globals.decoder, globals.output.channels);
  return ResultOK;
}

}  // namespace

ResultCode mp3DecompPullSourceData(mp3DecompGlobals& globals, SoundDataRecord** data) {
  if (!globals.source_data) {
    if (const ResultCode error = PullFirstRecord(globals)) return error;
  } else if (DecodeSourceData(globals)) {
    *data = &globals.output;
    return ResultOK;
  }
  // A record of plain samples may be shorter than a packet and still have something to give.
  const bool plain_samples = PassesThrough(*globals.source_data) && globals.source_data->sample_count > 0;
  if (!plain_samples && SourceDataIsSpent(globals)) {
    if (const ResultCode error = PullSourceRecord(globals.source, globals.source_data)) return error;
  }

  if (PassesThrough(*globals.source_data)) {
    *data = globals.source_data;
    ForgetSourceData(globals);
  } else {
    DecodeSourceData(globals);
    *data = &globals.output;
  }
  return ResultOK;
}

}  // namespace ferrolink::mp3
