// The Layer III decompressor's storage, and the pull that turns its source's packets into samples.
#pragma once

#include "frame/records/service_types.h"
#include "sound/mp3/decoder_kit.h"
#include "sound/mp3/wave_format.h"

namespace ferrolink::mp3 {

inline constexpr size_t kOutputAreaBytes = 8 * kMaxFrameOutputBytes;

// Fixed packets that have been taken from the source's record but not yet given to the kit. They lie in the
// source's buffer, so none is left when the next record is pulled.
struct PacketFeed {
  ByteSpan packets;
  ByteSpan rest_of_packet;
  int32_t silent_frames;  // Still owed for a placeholder.
};

struct mp3DecompGlobals {
  ComponentInstance source;
  FourCharTag own_subtype;
  LockObject lock;
  StreamParameters stream;

  SoundDataRecord* source_data;  // Null until the first pull, which settles the next two.
  SoundPacketInfo packet_info;
  bool packets_in_place;
  PacketFeed feed;

  SoundDataRecord output;
  alignas(int16_t) uint8_t output_area[kOutputAreaBytes];
  MpegLayer3Decoder decoder;
};

// The record that is handed out is empty when the source's held no whole frame.
ResultCode mp3DecompPullSourceData(mp3DecompGlobals& globals, SoundDataRecord** data);

inline void ForgetSourceData(mp3DecompGlobals& globals) {
  globals.source_data = nullptr;
  globals.feed = {};
}

}  // namespace ferrolink::mp3
