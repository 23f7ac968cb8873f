// Times, data references and the records of movie import.
#pragma once

#include "frame/records/handles.h"
#include "frame/records/packing.h"

namespace ferrolink {

using TimeValue = int32_t;
inline constexpr TimeValue kNoTime = -1;
inline constexpr Fixed16 kNormalRate = kFixedOne;  // Media that play as they were made.
inline constexpr Fixed8 kFullVolume = kFixed8One;  // A track's volume or loudness as recorded.
inline constexpr int32_t kTicksPerSecond = 60;     // The scale of the platform's clock.

inline constexpr FourCharTag kVideoMediaType = "vide"_tag;
inline constexpr FourCharTag kSoundMediaType = "soun"_tag;
inline constexpr FourCharTag kSpriteMediaType = "sprt"_tag;
inline constexpr FourCharTag kTweenMediaType = "twen"_tag;

// A data reference is a movable block. That of a file is the host's affair. That of a block holds a `Handle`
// and then, if it likes, a length-prefixed file name; that of a URL holds zero-terminated text. Extensions
// may follow the name or the URL, each {big-endian u32 size with this header, type, data}.
inline constexpr FourCharTag kFileReferenceType = "alis"_tag;
inline constexpr FourCharTag kBlockReferenceType = "hndl"_tag;
inline constexpr FourCharTag kURLReferenceType = "url "_tag;
inline constexpr size_t kReferenceExtensionHeaderBytes = 8;
inline constexpr FourCharTag kMIMEReferenceExtension = "mime"_tag;  // A length-prefixed text.

inline constexpr FourCharTag kDataHandlerType = "dhlr"_tag;
inline constexpr uint32_t kDataHandlerCanRead = 0x1;  // What is asked of a handler that is looked for.
inline constexpr uint32_t kDataNeverStream = 0x1;     // In a handler's information flags.

inline constexpr FourCharTag kMIMEResourceType = "mime"_tag;

// Names a file; only the host looks inside.
struct FileLocation;
inline constexpr uint8_t kReadPermission = 1;

inline constexpr uint16_t kSampleNotSync = 0x1;

enum NotableTimeFlags : uint16_t {
  kNotableSample = 0x1,
  kNotableSyncSample = 0x8,
  kNotableTimeItself = 0x4000,  // The search may answer the time at which it starts.
};

enum OpenMovieFlags : uint16_t {
  kOpenActive = 0x1,
  kOpenAsLinked = 0x40,  // The host keeps the movie, and hands it on in place of the one being imported.
  kOpenUnfinished = 0x100,
  kOpenWithIdles = 0x400,
};

// For `MovieProperty`.
inline constexpr FourCharTag kMovieBeingChangedProperty = "dbcs"_tag;
inline constexpr FourCharTag kMovieNoSavingProperty = "nsav"_tag;

// Wired actions are action atoms, each with a child that holds its big-endian code.
inline constexpr FourCharTag kActionAtom = "actn"_tag;
inline constexpr FourCharTag kActionCodeAtom = "whic"_tag;
inline constexpr uint32_t kActionMovieChanged = 1037;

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

// A run of samples of one size and duration that lie one after another in a file. In a sound media,
// whose samples may be packed, `sample_size` is the size of the whole run.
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
