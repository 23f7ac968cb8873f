// What passes between the host and the media handlers. Fields named `host` are not the library's to touch.
#pragma once

#include "frame/records/atoms.h"
#include "frame/records/graphics.h"
#include "frame/records/movies.h"

namespace ferrolink {

inline constexpr FourCharTag kGenericMediaType = "gnrc"_tag;

enum MediaIdleFlags : uint32_t {
  kIdleDraw = 0x4,       // Into the current port, which is the movie's.
  kIdleRedrawAll = 0x8,  // What was drawn before is lost.
  kIdleAtEnd = 0x10,     // The movie stands at its end: show the instant before the time stamp.
  kIdleCheckOnly = 0x20,
  kIdleLoadOnly = 0x800,
  kIdleNoEvents = 0x1000,
};

enum MediaIdleResultFlags : uint32_t {
  kIdleChanged = 0x1,
  kIdleNeedsDrawing = 0x4,
  kIdleEventsQueued = 0x20,
};

// Set by a track's media handler. A track that drives others gets its idle calls before them.
enum TrackFlags : uint32_t { kTrackDrivesOthers = 0x1, kTrackHasActions = 0x2 };

// A track's n-th reference of this type names the track that feeds its input n.
inline constexpr FourCharTag kInputSourceReference = "ssrc"_tag;

// An input map holds one input atom for each input, its ID the input's index, with these children.
inline constexpr FourCharTag kInputAtom = "\0\0in"_tag;
inline constexpr FourCharTag kInputTypeAtom = "\0\0ty"_tag;
inline constexpr FourCharTag kInputObjectAtom = "obid"_tag;
inline constexpr FourCharTag kInputTweenAtom = "subi"_tag;

FERROLINK_BEGIN_PACKED_RECORDS

// How the descriptions of sprite and tween samples begin; a description may end before `compression`.
struct AtomSampleDescRecord {
  int32_t size;
  FourCharTag format;
  uint8_t reserved[6];
  int16_t data_reference_index;
  uint32_t version;
  FourCharTag compression;  // The subtype of a data decompressor, or 0.
};

struct SpriteEventRecord {
  uint8_t host1[4];
  FourCharTag type;
  uint8_t host2[24];
  uint32_t target;  // A sprite's ID, or 0 for the track.
};

struct NewSpriteRecord {
  uint8_t host1[4];
  uint32_t id;  // 0 has one chosen.
  uint16_t image;
  Matrix3x3 matrix;
  uint8_t visible;
  uint8_t host2;
  int16_t layer;
  DrawModeRecord draw_mode;
  uint32_t action_handler;  // The sprite whose actions answer this one's events.
};

FERROLINK_END_RECORDS

FERROLINK_BEGIN_POINTER_RECORDS

struct MediaInitRecord {
  uint8_t host1[2];
  Movie movie;
  Track track;
  Media media;
  uint8_t host2[30];
  Fixed16 width;
  Fixed16 height;
  Matrix3x3 matrix;
  GraphicsPort port;
  GraphicsDevice device;
  uint8_t host3[4];
  AtomContainer input_map;  // The host's, until it gives another. Null when there is none.
};

// What the wired-action component is sent.
struct ActionEventRecord {
  Movie movie;
  uint8_t host1[4];
  FourCharTag code;
  Track track;
  uint8_t host2[12];
  AtomContainer container;
  AtomRef atom;
};

FERROLINK_END_RECORDS

using ActionsCallbackProc = void (*)(Slot reference, Track track, uint32_t target, SpriteEventRecord* event);

}  // namespace ferrolink
