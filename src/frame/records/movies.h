// Times, data references and the records of movie import.
#pragma once

#include "frame/records/handles.h"
#include "frame/records/packing.h"

namespace ferrolink {

using TimeValue = int32_t;
inline constexpr TimeValue kNoTime = -1;

inline constexpr FourCharTag kVideoMediaType = "vide"_tag;
inline constexpr FourCharTag kSoundMediaType = "soun"_tag;
inline constexpr FourCharTag kSpriteMediaType = "sprt"_tag;
inline constexpr FourCharTag kTweenMediaType = "twen"_tag;

inline constexpr FourCharTag kFileReferenceType = "alis"_tag;
inline constexpr FourCharTag kBlockReferenceType = "hndl"_tag;
inline constexpr FourCharTag kURLReferenceType = "url "_tag;

inline constexpr FourCharTag kMIMEResourceType = "mime"_tag;

// Names a file; only the host looks inside.
struct FileLocation;

inline constexpr uint16_t kSampleNotSync = 0x1;

enum MovieImportFlags : uint32_t {
  kImportCreateTrack = 0x1,
  kImportIntoTrack = 0x4,
  kImportWithIdle = 0x10,
};

enum MovieImportResultFlags : uint32_t {
  kImportMadeTrack = 0x1,
  kImportMadeSeveralTracks = 0x8,
  kImportNeedsIdles = 0x20,
  kImportComplete = 0x40,
};

enum LoadState : int32_t {
  kLoadStateLoading = 1000,
  kLoadStatePlayable = 10000,
  kLoadStateComplete = 100000,
};

FERROLINK_BEGIN_PACKED_RECORDS

// A run of samples of one size and duration that lie one after another in a file.
struct SampleRefRecord {
  uint32_t data_offset;
  uint32_t sample_size;
  uint32_t sample_duration;
  uint32_t sample_count;
  uint16_t flags;
};

struct SampleRefRecord64 {
  Wide64 data_offset;
  uint32_t sample_size;
  uint32_t sample_duration;
  uint32_t sample_count;
  uint16_t flags;
};

FERROLINK_END_RECORDS

FERROLINK_BEGIN_POINTER_RECORDS

struct TimeStampRecord {
  Wide64 value;
  int32_t scale;
  TimeBase base;
};

FERROLINK_END_RECORDS

}  // namespace ferrolink
