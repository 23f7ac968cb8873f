// Time bases. No clock runs behind them: whoever plays moves them.
#pragma once

#include "host/services.h"

namespace ferrolink {

// The owner sets the fields:  TimeBaseRecord clock{.value = 300, .scale = 600, .rate = kFixedOne};
struct TimeBaseRecord {
  int64_t value = 0;
  int32_t scale = 600;
  Fixed16 rate = 0;
};

}  // namespace ferrolink

namespace ferrolink::host {

enum class Rounding { kDown, kUp };

// Exact, and held at the ends of the range. Both scales are positive.
int64_t RescaleTime(int64_t time, int32_t from_scale, int32_t to_scale, Rounding rounding = Rounding::kDown);

}  // namespace ferrolink::host
