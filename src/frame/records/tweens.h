// How tweens are stored, and what passes between the host's tween runner and the tween components.
#pragma once

#include "frame/records/image_codec.h"

namespace ferrolink {

// A tween sample is an atom container with tweens at its root. A tween has these children, all big-endian.
inline constexpr FourCharTag kTweenAtom = "twen"_tag;
inline constexpr FourCharTag kTweenKindAtom = "twnt"_tag;      // A `TweenValueType`, or a component's subtype
inline constexpr FourCharTag kTweenDataAtom = "data"_tag;      // By the kind
inline constexpr FourCharTag kTweenDurationAtom = "twdu"_tag;  // u32; without it, that of the sample
inline constexpr FourCharTag kTweenSequenceAtom = "seqe"_tag;  // `TweenSequenceEntry`
inline constexpr FourCharTag kTweenFlagsAtom = "flag"_tag;     // u32, for the path tweens
inline constexpr FourCharTag kTweenRotationAtom = "inro"_tag;  // `Fixed16` turns, for the path tweens

inline constexpr uint32_t kTweenIsRelative = 0x1;  // Each value is the step from the one before.

struct TweenSequenceEntry {
  uint32_t reserved1;
  uint32_t tween_id;  // Of a tween among the entry's siblings.
  uint32_t reserved2;
};

// As the kind of a tween, a straight run between the two values that its data hold. Regions have none.
enum TweenValueType : uint32_t {
  kTweenInt16 = 1,
  kTweenInt32,
  kTweenFixed,
  kTweenPoint,
  kTweenRect,
  kTweenRegion,
  kTweenMatrix,
  kTweenColor,
  kTweenDrawMode,
  kTweenFloat,  // Stored as a u32, sent as a `float` of that value.
  kTweenWide,
  kTweenFixedPoint,
};

// The data are a parent of values, which take turns, and of the two atoms below.
inline constexpr FourCharTag kListTween = "atom"_tag;
inline constexpr FourCharTag kListAtomTypeAtom = "type"_tag;   // The atom type of the values
inline constexpr FourCharTag kListValueTypeAtom = "daty"_tag;  // Their `TweenValueType`

// The data are a parent of tweens, whose matrices apply one after another.
inline constexpr FourCharTag kMultiMatrixTween = "mulm"_tag;

// The data are three figures, each a u32 and four `FixedXY`s: the source, the start and the end.
inline constexpr FourCharTag kPolygonTween = "poly"_tag;

// The data are two `Fixed16`s, in turns: the start and the way to go.
inline constexpr FourCharTag kSpinTween = "spin"_tag;

// The data are a `VectorStream`, of which the first path counts. The first four go round each of its
// contours in turn, closing segment included, at an even speed.
inline constexpr FourCharTag kPathToPointTween = "pzfp"_tag;
inline constexpr FourCharTag kPathToTranslationTween = "pzmt"_tag;
inline constexpr FourCharTag kPathToTranslationAndRotationTween = "pzmr"_tag;
inline constexpr FourCharTag kPathToRotationTween = "pzpr"_tag;
inline constexpr FourCharTag kPathXToYTween = "pzxy"_tag;
inline constexpr FourCharTag kPathYToXTween = "pzyx"_tag;

// Takes one in-between value, in native order. The value stays in place for the length of the call.
using TweenValueProc = ResultCode (*)(Slot reference, const void* value, uint32_t size, uint32_t seed,
                                      ImageDescHandle description, const CompletionProcRecord* completion,
                                      Slot, Slot);

// Plain values have no description, so the seed that goes with them never changes.
inline constexpr uint32_t kTweenValueSeed = 1;

FERROLINK_BEGIN_POINTER_RECORDS

struct TweenRecord {
  uint8_t host[16];
  Fixed16 position;  // From 0 to 1.0.
  TweenValueProc procedure;

  ResultCode Send(const void* value, size_t size) {
    return procedure(ToSlot(this), value, static_cast<uint32_t>(size), kTweenValueSeed, nullptr, nullptr, 0,
                     0);
  }
};

FERROLINK_END_RECORDS

}  // namespace ferrolink
