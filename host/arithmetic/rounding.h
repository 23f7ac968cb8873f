// How the host's arithmetic ends: at the nearest value, halves away from zero, or at the type's limit.
#pragma once

#include <algorithm>
#include <cmath>

#include "frame/records/numbers.h"

namespace ferrolink::host {

// Not a number gives 0.
inline int32_t RoundToInt32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::round(std::clamp<double>(value, INT32_MIN, INT32_MAX)));
}

// value x multiplier / divisor, with no intermediate loss. Over zero, all but 0 goes to its sign's limit.
int64_t MultiplyAndDivide(int64_t value, int32_t multiplier, int32_t divisor);

}  // namespace ferrolink::host
