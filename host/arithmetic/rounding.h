// How the host's arithmetic ends: at the nearest value, halves away from zero, or at the type's limit.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/records/numbers.h"

namespace ferrolink::host {

template <class Integer>
constexpr Integer Saturate(int64_t value) {
  using Limits = std::numeric_limits<Integer>;
  return static_cast<Integer>(std::clamp<int64_t>(value, Limits::min(), Limits::max()));
}

// Not a number gives 0.
inline int32_t RoundToInt32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::round(std::clamp<double>(value, INT32_MIN, INT32_MAX)));
}

// value x multiplier / divisor, with no intermediate loss. Over zero, all but 0 goes to its sign's limit.
int64_t MultiplyAndDivide(int64_t value, int32_t multiplier, int32_t divisor);

}  // namespace ferrolink::host
