// Which stretches of its media a track plays.
#pragma once

#include <span>
#include <vector>

#include "host/services.h"

namespace ferrolink::host {

inline constexpr int32_t kMovieTimeScale = 600;

struct Edit {
  TimeValue duration;     // In the movie's time scale, rounded up so that the last sample is reached.
  TimeValue media_start;  // `kNoTime` in an empty edit.
  TimeValue media_duration;
  Fixed16 rate;

  bool IsEmpty() const { return media_start == kNoTime; }
  bool operator==(const Edit&) const = default;
};

// A change that fails leaves the list as it was.
class EditList {
 public:
  std::span<const Edit> Edits() const { return edits_; }
  TimeValue Duration() const { return duration_; }
  // `kNoTime` outside the track and in empty time.
  TimeValue MediaTimeAt(TimeValue time, int32_t media_scale) const;

  // Media that carry on from the last edit lengthen it, so rounding does not add up as a track grows.
  ResultCode Place(TimeValue start, TimeValue media_start, TimeValue media_duration, Fixed16 rate,
                   int32_t media_scale);
  ResultCode InsertEmpty(TimeValue start, TimeValue duration, int32_t media_scale);
  ResultCode Remove(TimeValue start, TimeValue duration, int32_t media_scale);

 private:
  ResultCode Insert(TimeValue start, const Edit& edit, int32_t media_scale);
  // Answers the index of the edit that begins at the time, which lies within the track or at its end.
  size_t SplitAt(TimeValue time, int32_t media_scale);

  std::vector<Edit> edits_;
  TimeValue duration_ = 0;
};

}  // namespace ferrolink::host
