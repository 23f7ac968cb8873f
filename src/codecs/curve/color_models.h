// The formulas of the colour models. Alpha is not theirs to carry, and packing and indexes are not theirs.
//
//   HSV, HLS   the hue is a fraction of the circle from red
//   Yxy        in that order
//   L*u*v*     L* of 100; u* and v* are 0x8000 + 32 for each unit. The white point is D50.
//   L*a*b*     the same, with 64 for each unit
//   YIQ        I and Q are 0x8000 + half their value
#pragma once

#include "codecs/curve/color_spaces.h"

namespace ferrolink::curve {

Components ModelToHub(uint32_t model, const Components& color);
Components HubToModel(uint32_t model, const Components& hub);

}  // namespace ferrolink::curve
