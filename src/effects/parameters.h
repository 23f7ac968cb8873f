// Effect parameters: each is a constant or a tween in the effect description, or, when it is absent, a
// straight run between two values that the effect supplies. An effect keeps a copy of the description and
// one state for each parameter until the frame number or the effect's length changes.
#pragma once

#include "frame/host_services.h"

namespace ferrolink::effects {

// A destination that changes in any of these ways has an effect take its facts again.
inline constexpr uint32_t kEffectDestinationChanges = kConditionNewDescription | kConditionNewDepth |
                                                      kConditionNewTransform | kConditionNewColorTable |
                                                      kConditionNewDestination;

struct EffectDescriptionState {
  Handle description;   // The copy of the frame's data.
  AtomContainer built;  // The tweens made for absent parameters.
  uint8_t has_tween;    // Some parameter changes with time.
};

struct EffectTweenState {
  TweenRunner runner;  // Null for a constant.
  Handle value;        // The current value, in native order.
  uint8_t ready;
};

// A 4-byte value is given as a `uint32_t` in native order; other sizes point at their bytes.
struct EffectParameterRange {
  const void* start;
  const void* end;
};

ResultCode CopyEffectDescription(EffectDescriptionState& state, const DecompressParamBlock& params);

// Makes the parameter ready for `ValueAt`. A constant must have `size` bytes, else `ErrBadParameter`.
ResultCode EvaluateEffectTween(EffectDescriptionState& state, EffectTweenState& tween, FourCharTag tag,
                               int32_t id, size_t size, TweenValueType type, EffectParameterRange range,
                               int32_t effect_length);

// A 4-byte leaf, or the number of `data` children of a parent.
ResultCode GetEffectParameterLong(const uint8_t* description, FourCharTag tag, int32_t id, int32_t* value);

// 1 when the bytes differ.
int CompareBytes(const void* a, const void* b, size_t size);

void DisposeEffectTween(EffectTweenState& tween);
void DisposeEffectParameters(EffectDescriptionState& state);

// The word of a ready parameter at the frame's time, after running its tween; 0 when a tween sends a value
// of another size.
int32_t EffectParameterAt(EffectTweenState& tween, const EffectFrameParams& frame);

// A frame with a tween goes stale as time passes, any other only when its sources change.
void MarkStaleness(const EffectDescriptionState& state, DecompressParamBlock& params);

}  // namespace ferrolink::effects
