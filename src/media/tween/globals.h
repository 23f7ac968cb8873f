// The storage of the tween media handler.
#pragma once

#include "frame/records/service_types.h"

namespace ferrolink::tween {

// One input of another track that this track feeds.
struct TweenOutput {
  ComponentInstance target;  // That track's media handler.
  int32_t input;
  uint32_t tween_id;
  TweenRunner runner;  // For the current sample; null when that has no such tween, or an unusable one.
  bool holds_value;    // The target has a value from here, perhaps one of an earlier sample.
};

struct TweenGlobals {
  ComponentInstance self;
  ComponentInstance target;
  ComponentInstance delegate;

  Media media;
  Track track;
  Movie movie;
  bool active;
  TimeValue segment_start;
  TimeValue segment_duration;

  TweenOutput** outputs;  // Null when there are none.
  int32_t output_count;
  TimeValue last_time;  // Of the values that were sent last, or `kNoTime`.
  ResultCode idle_status;

  int32_t sample_number;  // 0 when none is loaded.
  TimeValue sample_time;
  TimeValue sample_duration;
  Handle sample_description;
  Handle sample_data;
  uint8_t* unpacked_sample;  // Takes the place of the data of a compressed sample.
  ResultCode sample_status;  // Why some of its tweens are left without runners.

  AtomContainer Sample() { return unpacked_sample ? &unpacked_sample : sample_data; }
};

}  // namespace ferrolink::tween
