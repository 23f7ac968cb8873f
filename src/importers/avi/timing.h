// The video media's time scale and the duration of one frame, from the frame period of the main header and
// the rate of the video stream.
#pragma once

#include <cstdint>

namespace ferrolink::avi {

struct VideoTiming {
  int32_t time_scale;
  int32_t frame_duration;
  uint32_t microseconds_per_frame;  // As the rule corrected it; what the main header keeps.
};

struct VideoClock {
  uint32_t microseconds_per_frame;  // Of the main header.
  uint32_t stream_scale;            // The stream header's frame period is scale / rate seconds.
  uint32_t stream_rate;
  uint32_t total_frames;
};

// Common rates get a scale of 600 or 2997; others get a scale that keeps the whole clip within 31 bits of
// time. A clock that gives no frame period at all is taken from the stream header, else as 15 frames a
// second.
VideoTiming AVIVideoTiming(const VideoClock& clock);

}  // namespace ferrolink::avi
