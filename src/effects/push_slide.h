// Push and slide: one component for both, told apart by its registration.
#pragma once

#include "effects/parameters.h"
#include "effects/push_slide_motion.h"

namespace ferrolink::effects {

struct PushSlideSource {
  SourceDataEntry* entry;
  const uint8_t* base;
  int32_t row_bytes;
};

struct PushSlideGlobals {
  ComponentInstance self;
  ComponentInstance target;
  ComponentInstance delegate;  // The generic effect.
  PushSlideSource sources[2];

  // The destination rectangle, clipped to its pixel map; `clip_x` and `clip_y` are how far the clipped
  // part begins inside the whole.
  uint8_t* destination;
  int32_t destination_row_bytes;
  int32_t height;
  int32_t width;
  Fixed16 travel;
  PixelFormat format;  // Or the pixel size, when the map has no format code.
  int32_t clip_x;
  int32_t clip_y;
  int32_t clip_width;
  int32_t clip_height;

  PixelFormatList formats;  // Offered at Setup.
  uint32_t parameters_ready;
  int32_t frame_number;
  int32_t effect_length;
  uint32_t last_seed;
  EffectDescriptionState description;
  EffectTweenState percent;
  EffectPlacement placement;
  EffectTweenState angle;
  Fixed16 from_angle;
  int16_t is_slide;
  int16_t pending_frames;
};

}  // namespace ferrolink::effects
