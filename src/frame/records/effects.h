// What the generic effect hands the specific effects and the host's blender, and the atoms of an effect
// description.
#pragma once

#include "frame/records/atoms.h"
#include "frame/records/image_codec.h"

namespace ferrolink {

// An effect description is a big-endian atom container. Its sources are `src ` atoms at the root, with IDs
// from 1, each holding the `FourCharTag` of a source of the sequence; one with children is a nested effect,
// whose type is in its `what` atom.
inline constexpr FourCharTag kEffectSourceAtom = "src "_tag;
inline constexpr FourCharTag kEffectTypeAtom = "what"_tag;
// Parameters, all of ID 1: a constant as a leaf, or a tween description as a parent.
inline constexpr FourCharTag kEffectPercentAtom = "pcnt"_tag;  // `Fixed16` 0 to 1.0
inline constexpr FourCharTag kEffectFromAtom = "from"_tag;     // s32 `EffectSide`
inline constexpr FourCharTag kEffectAngleAtom = "angl"_tag;    // `Fixed16` degrees

// Where the new picture of a push comes from.
enum EffectSide : int32_t { kFromTop = 1, kFromRight, kFromBottom, kFromLeft };

// The effects' own subtypes.
inline constexpr FourCharTag kGenericEffectSubtype = "geff"_tag;
inline constexpr FourCharTag kCrossFadeSubtype = "dslv"_tag;
inline constexpr FourCharTag kPushSubtype = "push"_tag;
inline constexpr FourCharTag kSlideSubtype = "slid"_tag;
inline constexpr FourCharTag kBlenderType = "blit"_tag;
inline constexpr FourCharTag kBlenderSubtype = "blnd"_tag;

// Blend levels run from 0, all source 0, to this, all source 1.
inline constexpr int32_t kFullBlendLevel = 255;

FERROLINK_BEGIN_POINTER_RECORDS

// One source of an effect frame. All records of a description lie in one block, those of nested effects
// included, and each level is a chain through `next`.
struct EffectSourceRecord {
  FourCharTag effect_type;  // 0 for a source picture.
  AtomRef parent;           // Of the `src ` atom, in the description.
  union {
    SourceDataEntry* entry;            // A source picture.
    EffectSourceRecord* first_nested;  // A nested effect.
  };
  EffectSourceRecord* next;
  int32_t sample_start;  // -1 until a sample of a timed source is in use.
  int32_t sample_duration;
  int32_t sample_scale;
  ImageDescHandle wanted;  // The form that new samples are converted to, or null.
};

struct EffectFrameParams {
  static constexpr uint32_t kHasEffectTimes = 0x1;  // `effect_start` and `effect_length` hold.
  static constexpr int32_t kTimingBytes = 48;       // The size of the part up to `frame_duration`.

  // Where `FrameTimingRecord` defines a field this holds the same.
  Wide64 time;
  int32_t scale;
  TimeBase time_base;
  int32_t duration;
  Fixed16 rate;  // Negative when playing backwards.
  int32_t record_size;
  int32_t frame_number;
  uint32_t flags;
  Wide64 effect_start;
  int32_t effect_length;

  int32_t frame_duration;  // A thirtieth of the scale.
  uint8_t asynchronous;    // Set by a target whose drawing may wait.
  uint8_t pad[3];
  EffectSourceRecord* first_source;
  Slot reference;  // The target's own, for the frame.
};

FERROLINK_END_RECORDS

}  // namespace ferrolink
