// The records that sound components exchange with the host and with one another.
#pragma once

#include "frame/records/byte_order.h"
#include "frame/records/packing.h"

namespace ferrolink {

inline constexpr FourCharTag kSoundLittle16 = "sowt"_tag;
inline constexpr FourCharTag kSoundUnsigned8 = "raw "_tag;
inline constexpr FourCharTag kSoundALaw = "alaw"_tag;
inline constexpr FourCharTag kSoundMuLaw = "ulaw"_tag;
inline constexpr FourCharTag kSoundQDesign = "QDMC"_tag;
inline constexpr FourCharTag kSoundLayer3Variable = ".mp3"_tag;

constexpr FourCharTag SoundFormatOfWaveTag(uint16_t wave_tag) { return "ms\0\0"_tag | wave_tag; }

inline constexpr uint16_t kWaveTagPCM = 1;
inline constexpr uint16_t kWaveTagALaw = 6;
inline constexpr uint16_t kWaveTagMuLaw = 7;
inline constexpr uint16_t kWaveTagLayer3 = 0x55;
inline constexpr FourCharTag kSoundLayer3 = SoundFormatOfWaveTag(kWaveTagLayer3);

enum SoundCompression : int16_t { kUncompressed = 0, kFixedPackets = -1, kVariablePackets = -2 };

// Information selectors.
inline constexpr FourCharTag kPacketInfoSelector = "cmfa"_tag;
inline constexpr FourCharTag kWaveAtomsSelector = "wave"_tag;

// A `WaveAtomList` is a big-endian run of atoms {u32 size with the header, type, data}, ended by type 0.
inline constexpr size_t kWaveAtomHeaderBytes = 8;
inline constexpr FourCharTag kWaveFormatAtom = "frma"_tag;
inline constexpr FourCharTag kWaveByteOrderAtom = "enda"_tag;
inline constexpr FourCharTag kQDesignParametersAtom = "QDCA"_tag;
inline constexpr FourCharTag kWaveEndAtom = 0;

// Whether the list ends within the `size` bytes at `list`. It travels without its length, so whoever takes
// one from a file asks this before handing it to a component.
inline bool HoldsWaveAtomList(const uint8_t* list, size_t size) {
  while (size >= kWaveAtomHeaderBytes) {
    const uint32_t atom_size = LoadBig32(list);
    if (atom_size < kWaveAtomHeaderBytes || atom_size > size) return false;
    if (LoadBig32(list + sizeof atom_size) == kWaveEndAtom) return true;
    list += atom_size;
    size -= atom_size;
  }
  return false;
}

FERROLINK_BEGIN_PACKED_RECORDS

// Version 0 ends with the sample rate. A big-endian `wave` atom may follow version 1.
struct SoundDescRecord {
  static constexpr size_t kVersion0Bytes = 36;

  int32_t size;
  FourCharTag format;
  uint8_t reserved[6];
  int16_t data_reference_index;
  int16_t version;
  int16_t revision;
  uint32_t vendor;
  int16_t channels;
  int16_t bits_per_sample;
  int16_t compression;  // `SoundCompression`
  int16_t packet_size;
  UFixed16 sample_rate;
  uint32_t samples_per_packet;
  uint32_t bytes_per_packet;
  uint32_t bytes_per_frame;
  uint32_t bytes_per_sample;
};

struct SoundPacketInfo {
  int32_t size;
  FourCharTag format;
  int16_t compression;  // `SoundCompression`
  uint16_t samples_per_packet;
  uint16_t bytes_per_packet;
  uint16_t bytes_per_frame;
  uint16_t bytes_per_sample;
  uint16_t reserved;
};

// The RIFF wave format; `extra_bytes` more follow it.
struct WaveFormatRecord {
  uint16_t format_tag;
  uint16_t channels;
  uint32_t samples_per_second;
  uint32_t average_bytes_per_second;
  uint16_t block_alignment;
  uint16_t bits_per_sample;
  uint16_t extra_bytes;
};

// The MPEG Layer-3 wave format, in which importers describe a stream to the Layer III decompressor.
// Little-endian, as it is stored.
struct Mp3WaveFormat {
  static constexpr uint32_t kAlwaysPadded = 0x1;
  static constexpr uint32_t kNeverPadded = 0x2;
  static constexpr uint32_t kAlwaysCrc = 0x10;
  static constexpr uint32_t kNeverCrc = 0x20;
  static constexpr uint32_t kVariableBitRate = 0x100;
  static constexpr uint16_t kMpegId = 1;  // The only id there is.

  WaveFormatRecord wave;
  uint16_t id;
  uint32_t flags;
  uint16_t block_size;  // In bytes. Up to 1, it follows from the bit rate.
  uint16_t frames_per_block;
  uint16_t codec_delay;
};

FERROLINK_END_RECORDS

FERROLINK_BEGIN_POINTER_RECORDS

// A block of samples. Its consumer lowers the counts by what it takes.
struct SoundDataRecord {
  static constexpr uint32_t kExtended = 0x4000;  // The fields from `record_size` on are there.
  static constexpr uint32_t kPacketsInPlace = 0x10000;
  static constexpr uint32_t kWholePackets = 0x2;  // In `extended_flags`.

  uint32_t flags;
  FourCharTag format;
  int16_t channels;
  int16_t bits_per_sample;
  UFixed16 sample_rate;
  int32_t sample_count;
  uint8_t* buffer;
  uint32_t reserved;
  int32_t record_size;
  uint32_t extended_flags;
  int32_t buffer_bytes;
};

FERROLINK_END_RECORDS

static_assert(sizeof(Mp3WaveFormat) == 30 && offsetof(Mp3WaveFormat, flags) == 20);

using SoundDescHandle = SoundDescRecord**;
using SoundSourceId = struct SoundSourceRecord*;

}  // namespace ferrolink
