// The parts of the AVI form of RIFF, with its OpenDML extensions, that the importer reads. Every number in
// the file is little-endian; chunk ids are read as tags, first character in the high byte.
#pragma once

#include "frame/records/numbers.h"

namespace ferrolink::avi {

inline constexpr FourCharTag kRIFFId = "RIFF"_tag;
inline constexpr FourCharTag kAVIForm = "AVI "_tag;
inline constexpr FourCharTag kListId = "LIST"_tag;
inline constexpr FourCharTag kAnyChunk = 0;

// Lists, by their type.
inline constexpr FourCharTag kHeaderList = "hdrl"_tag;
inline constexpr FourCharTag kStreamList = "strl"_tag;
inline constexpr FourCharTag kMovieList = "movi"_tag;
inline constexpr FourCharTag kRecordList = "rec "_tag;
inline constexpr FourCharTag kInfoList = "INFO"_tag;

// Chunks.
inline constexpr FourCharTag kMainHeaderId = "avih"_tag;
inline constexpr FourCharTag kStreamHeaderId = "strh"_tag;
inline constexpr FourCharTag kStreamFormatId = "strf"_tag;
inline constexpr FourCharTag kSuperIndexId = "indx"_tag;
inline constexpr FourCharTag kVideoPropertiesId = "vprp"_tag;
inline constexpr FourCharTag kIndexId = "idx1"_tag;

// A chunk is {id, u32 size, data padded to an even length}; a list's data begin with its type.
inline constexpr uint32_t kChunkHeaderBytes = 8;
inline constexpr uint32_t kListHeaderBytes = 12;
inline constexpr uint32_t kFileHeaderBytes = 12;

constexpr uint32_t EvenSize(uint32_t size) { return size + (size & 1); }

// The low half of a chunk id says what a chunk of the `movi` list holds; the high half is its stream.
inline constexpr uint16_t kPaletteChangeKind = 0x7063;      // "pc"
inline constexpr uint16_t kVideoChunkKind = 0x6463;         // "dc", a compressed frame
inline constexpr uint16_t kUncompressedVideoKind = 0x6462;  // "db", an uncompressed frame
inline constexpr uint16_t kSoundChunkKind = 0x7762;         // "wb", wave data
constexpr uint16_t StreamOfChunk(FourCharTag id) { return static_cast<uint16_t>(id >> 16); }
constexpr uint16_t KindOfChunk(FourCharTag id) { return static_cast<uint16_t>(id); }
// Whether the chunk's kind is one of the picture's: a frame or a palette change.
constexpr bool IsPictureKind(FourCharTag id) {
  const uint16_t kind = KindOfChunk(id);
  return kind == kVideoChunkKind || kind == kUncompressedVideoKind || kind == kPaletteChangeKind;
}
constexpr FourCharTag ChunkId(uint16_t stream, uint16_t kind) { return uint32_t{stream} << 16 | kind; }

// A stream's number is its place among the stream lists, as two decimal digits; none past the 100th.
inline constexpr int kMaxStreamNumbers = 100;
constexpr uint16_t StreamNumber(int place) {
  return static_cast<uint16_t>(('0' + place / 10) << 8 | ('0' + place % 10));
}
// Whether a chunk's high half is such a number, so that the chunk holds some stream's data.
constexpr bool IsStreamChunk(FourCharTag id) {
  const auto digit = [](uint32_t byte) { return byte >= '0' && byte <= '9'; };
  return digit(StreamOfChunk(id) >> 8) && digit(StreamOfChunk(id) & 0xFF);
}

// `avih`: the main header, of exactly this size.
struct MainHeader {
  uint32_t microseconds_per_frame;
  uint32_t max_bytes_per_second;
  uint32_t padding_granularity;
  uint32_t flags;  // `MainHeaderFlags`
  uint32_t total_frames;
  uint32_t initial_frames;
  uint32_t streams;
  uint32_t suggested_buffer_size;
  uint32_t width;
  uint32_t height;
  uint32_t reserved[4];
};
static_assert(sizeof(MainHeader) == 56);

enum MainHeaderFlags : uint32_t {
  kHasIndex = 0x10,
  kTrustChunkType = 0x400,
};

// `strh`: the part of a stream header that is read; a frame rectangle may follow it.
struct StreamHeader {
  FourCharTag type;  // Swapped to a tag when read.
  FourCharTag handler;
  uint32_t flags;
  uint16_t priority;
  uint16_t language;
  uint32_t initial_frames;
  uint32_t scale;
  uint32_t rate;
  uint32_t start;
  uint32_t length;  // In units of scale / rate seconds.
  uint32_t suggested_buffer_size;
  uint32_t quality;
  uint32_t sample_size;
};
static_assert(sizeof(StreamHeader) == 48);

inline constexpr FourCharTag kVideoStream = "vids"_tag;
inline constexpr FourCharTag kSoundStream = "auds"_tag;
inline constexpr FourCharTag kInterleavedDVStream = "iavs"_tag;

// One reference to sound spans no more bytes, unless one packet does.
inline constexpr uint32_t kMaxSoundReferenceBytes = 0x18000;

// The bitmap header that begins a video `strf`, colour entries {blue, green, red, 0} after it.
struct BitmapHeader {
  uint32_t header_size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bits_per_pixel;
  FourCharTag compression;  // Read big-endian: 0 uncompressed, 0x01000000 8-bit run-length.
  uint32_t image_size;
  int32_t horizontal_resolution;
  int32_t vertical_resolution;
  uint32_t colours_used;
  uint32_t colours_important;
};
static_assert(sizeof(BitmapHeader) == 40);
inline constexpr uint32_t kColourEntryBytes = 4;

// The DV information record: the whole `strf` of an interleaved DV stream, or the 32 bytes after the
// bitmap header of a DV video stream.
struct DVInformation {
  uint32_t audio_source_pack[2];
  uint32_t audio_control_pack[2];  // Of the first and second block, one after the other in the file.
  uint32_t video_source_pack;
  uint32_t video_control_pack;
  uint32_t reserved[2];
};
static_assert(sizeof(DVInformation) == 32);
inline constexpr uint32_t kDVFormatChunkBytes = sizeof(BitmapHeader) + sizeof(DVInformation);
inline constexpr uint32_t kDV625LineVideoBit = 0x200000;

// A DV picture is 720 samples wide, of 480 lines in the 525-line system and 576 in the 625-line one.
inline constexpr int16_t kDVWidth = 720;
inline constexpr int16_t kDV525LineHeight = 480;
inline constexpr int16_t kDV625LineHeight = 576;

// `indx`, the OpenDML super index, and the standard index chunk that its first entry points at.
struct SuperIndexHeader {
  uint16_t longs_per_entry;
  uint8_t index_subtype;
  uint8_t index_type;
  uint32_t entries_in_use;
  FourCharTag chunk_id;
  uint32_t reserved[3];
};
static_assert(sizeof(SuperIndexHeader) == 24);
inline constexpr uint8_t kSuperIndexSubtype = 1;

struct StandardIndexHeader {
  FourCharTag chunk_id;
  uint32_t chunk_size;
  uint16_t longs_per_entry;
  uint8_t index_subtype;
  uint8_t index_type;
  uint32_t entries_in_use;
  FourCharTag stream_chunk_id;
  uint32_t base_offset_low;
  uint32_t base_offset_high;
  uint32_t reserved;
};
static_assert(sizeof(StandardIndexHeader) == 32);
// In an entry's size word: the frame is not a key frame.
inline constexpr uint32_t kIndexNotKeyFrame = 0x80000000;

// `idx1`: entries of {id, flags, offset of the chunk's id, data size}.
struct IndexEntry {
  FourCharTag id;
  uint32_t flags;
  uint32_t offset;
  uint32_t size;
};
static_assert(sizeof(IndexEntry) == 16);
inline constexpr uint32_t kIndexKeyFrame = 0x10;

// A palette change: {first entry, count (0 = 256), u16 flags}, then {red, green, blue, flags} per entry.
inline constexpr uint32_t kPaletteChangeHeaderBytes = 4;
inline constexpr int kMaxPaletteEntries = 256;

}  // namespace ferrolink::avi
