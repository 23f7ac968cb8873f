/*
 * Keeps a track's edits end to end, so that an edit's start is the sum of the durations before it
 * and `duration_` is the sum of them all. Lookups walk the list and take off each duration in
 * turn. Changes first cut the list at the times they need, then insert or erase whole edits, and
 * adjust `duration_` in the same step.
 */
#include "host/movies/edit_list.h"

#include <algorithm>

#include "host/time/time_base.h"

namespace ferrolink::host {
namespace {

// The rate is divided out last, and both steps round up. At rate `kFixedOne`, 1001 units of a
// media scale of 1000 come to 600.6 movie units, so the answer is 601.
int64_t PlayingTime(int64_t media_duration, Fixed16 rate, int32_t media_scale) {
  const int64_t in_fractions =
      RescaleTime(media_duration * kFixedOne, media_scale, kMovieTimeScale, Rounding::kUp);
  return DivideRoundingUp<int64_t>(in_fractions, rate);
}

// How far into its media an edit is after playing for a time that is less than its duration.
TimeValue MediaOffset(const Edit& edit, TimeValue played, int32_t media_scale) {
  return static_cast<TimeValue>(RescaleTime(int64_t{played} * edit.rate, kMovieTimeScale, media_scale) /
                                kFixedOne);
}

}  // namespace

TimeValue EditList::MediaTimeAt(TimeValue time, int32_t media_scale) const {
  if (time < 0) return kNoTime;
  for (const Edit& edit : edits_) {
    // `time` is now relative to this edit, and an edit's end belongs to the next one. With edits
    // of 600 and 300, time 600 is the start of the second and time 900 is outside.
    if (time < edit.duration) {
      return edit.IsEmpty() ? kNoTime : edit.media_start + MediaOffset(edit, time, media_scale);
    }
    time -= edit.duration;
  }
  return kNoTime;
}

ResultCode EditList::Place(TimeValue start, TimeValue media_start, TimeValue media_duration, Fixed16 rate,
                           int32_t media_scale) {
  if (start == kNoTime) start = duration_;
  if (rate <= 0) return ErrBadParameter;
  Edit* last = start == duration_ && !edits_.empty() ? &edits_.back() : nullptr;
  const bool carries_on = last && !last->IsEmpty() && last->rate == rate && media_duration > 0 &&
                          last->media_start + last->media_duration == media_start;
  // The playing time is worked out anew from all the media of the edit. Three single units at a
  // media scale of 1000 take 1.8 movie units, rounded to 2, where three separate edits would take
  // 3.
  if (carries_on) media_duration += last->media_duration;
  const int64_t duration = PlayingTime(media_duration, rate, media_scale);
  if (duration > INT32_MAX) return ErrTimeOutOfRange;
  if (!carries_on) {
    return Insert(start, {static_cast<TimeValue>(duration), media_start, media_duration, rate}, media_scale);
  }

  // Both range checks come before the first assignment, so a failure changes nothing.
  const int64_t total = duration_ - last->duration + duration;
  if (total > INT32_MAX) return ErrTimeOutOfRange;
  last->duration = static_cast<TimeValue>(duration);
  last->media_duration = media_duration;
  duration_ = static_cast<TimeValue>(total);
  return ResultOK;
}

ResultCode EditList::InsertEmpty(TimeValue start, TimeValue duration, int32_t media_scale) {
  return Insert(start, {duration, kNoTime, 0, kFixedOne}, media_scale);
}

ResultCode EditList::Insert(TimeValue start, const Edit& edit, int32_t media_scale) {
  // Subtracting from the limit avoids overflow in the check itself. The larger of the two times
  // counts, because a start past the end also adds the gap before it.
  if (start < 0 || edit.duration < 0 || edit.duration > INT32_MAX - std::max(start, duration_)) {
    return ErrTimeOutOfRange;
  }
  // This goes only one call deep, as the gap starts exactly at the end. Its result needs no check,
  // since the range test above covers the gap.
  if (start > duration_) InsertEmpty(duration_, start - duration_, media_scale);
  if (edit.duration == 0) return ResultOK;
  const size_t index = SplitAt(start, media_scale);
  edits_.insert(edits_.begin() + static_cast<ptrdiff_t>(index), edit);
  duration_ += edit.duration;
  return ResultOK;
}

ResultCode EditList::Remove(TimeValue start, TimeValue duration, int32_t media_scale) {
  if (start < 0 || start > duration_ || duration < 0) return ErrTimeOutOfRange;
  duration = std::min(duration, duration_ - start);
  if (duration == 0) return ResultOK;
  // The earlier cut must come first, as a cut shifts the indexes after it. Removing 30 at 20 from
  // a single edit of 100 gives 20 and 80, then 20, 30 and 50, and erases index 1.
  const auto first = static_cast<ptrdiff_t>(SplitAt(start, media_scale));
  const auto end = static_cast<ptrdiff_t>(SplitAt(start + duration, media_scale));
  edits_.erase(edits_.begin() + first, edits_.begin() + end);
  duration_ -= duration;
  return ResultOK;
}

size_t EditList::SplitAt(TimeValue time, int32_t media_scale) {
  size_t index = 0;
  while (index < edits_.size() && time >= edits_[index].duration) time -= edits_[index++].duration;
  // The time is on a boundary or at the track's end, where the index may equal the size, so no
  // edit may be read before this test.
  if (time == 0) return index;

  Edit& head = edits_[index];
  Edit tail = head;
  head.duration = time;
  tail.duration -= time;
  if (!head.IsEmpty()) {
    // A unit of media time that the cut goes through may be shown by both halves.
    const TimeValue offset = MediaOffset(head, time, media_scale);
    // The head must include the unit shown in its last movie unit. At rate `kFixedOne` and a media
    // scale of 300, a cut at 1 gives offset 0, yet the head keeps 1 unit and the tail starts at
    // that same unit.
    head.media_duration = std::max(offset, MediaOffset(head, time - 1, media_scale) + 1);
    tail.media_start += offset;
    tail.media_duration -= offset;
  }
  edits_.insert(edits_.begin() + static_cast<ptrdiff_t>(index + 1), tail);
  return index + 1;
}

}  // namespace ferrolink::host
