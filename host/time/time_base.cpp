#include "host/time/time_base.h"

namespace ferrolink::host {

int64_t RescaleTime(int64_t time, int32_t from_scale, int32_t to_scale, Rounding rounding) {
  // Whole seconds and the rest are scaled apart, so that no product needs more than 64 bits.
  int64_t seconds = time / from_scale;
  int64_t rest = time % from_scale;
  if (rest < 0) {
    --seconds;
    rest += from_scale;
  }
  rest = (rest * to_scale + (rounding == Rounding::kUp ? from_scale - 1 : 0)) / from_scale;
  int64_t scaled = 0;
  if (__builtin_mul_overflow(seconds, to_scale, &scaled) || __builtin_add_overflow(scaled, rest, &scaled)) {
    return time < 0 ? INT64_MIN : INT64_MAX;
  }
  return scaled;
}

void ConvertTimeRecordScale(TimeStampRecord* time, int32_t scale) {
  if (!time) return;
  time->value = time->scale > 0 && scale > 0 ? RescaleTime(time->value, time->scale, scale) : 0;
  time->scale = scale;
}

TimeValue ReadTimeBaseTime(TimeBase time_base, int32_t scale, TimeStampRecord* time) {
  TimeStampRecord now = {0, scale, time_base};
  if (time_base) {
    now = {time_base->value, time_base->scale, time_base};
    ConvertTimeRecordScale(&now, scale);
  }
  if (time) *time = now;
  return Saturate<TimeValue>(now.value);
}

Fixed16 ReadTimeBaseRate(TimeBase time_base) { return time_base ? time_base->rate : 0; }

}  // namespace ferrolink::host
