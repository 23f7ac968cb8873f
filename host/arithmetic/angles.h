#pragma once

#include "frame/records/numbers.h"

namespace ferrolink::host {

struct Direction {
  double cosine, sine;
};

// Exact at quarter turns, and the same bits on every system, which the C library does not promise.
Direction DirectionOf(Fixed16 degrees);

}  // namespace ferrolink::host
