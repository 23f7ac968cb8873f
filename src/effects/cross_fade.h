// The cross fade: it blends its two sources through the host's blender, at a level that follows `pcnt`.
#pragma once

#include "effects/parameters.h"

namespace ferrolink::effects {

// Frames begun and not yet drawn each hold one of these.
inline constexpr int kCrossFadeFrames = 30;

struct DissolveFrame {
  QueueElement link;  // In the queue of frames begun.
  DissolveFrame* next_free;
  int32_t level;
  uint8_t queued;
};

struct DissolveGlobals {
  ComponentInstance self;
  ComponentInstance target;
  ComponentInstance delegate;  // The generic effect.
  ComponentInstance blender;
  uint32_t parameters_ready;
  int32_t frame_number;
  int32_t effect_length;
  uint32_t last_seed;  // Of the sources last given to the blender.
  EffectDescriptionState description;
  EffectTweenState percent;
  QueueHeader queue;
  DissolveFrame frames[kCrossFadeFrames];
  DissolveFrame* free;
};

}  // namespace ferrolink::effects
