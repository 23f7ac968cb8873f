// Finding the codec of a description.
#pragma once

#include "host/owners.h"

namespace ferrolink::host {

// What components pass where any codec will do.
inline constexpr Component kAnyCodec = static_cast<Component>(-1);

// Opens `chosen`, or without a choice the first component of that type. `ErrNoCodec` when there is none.
ResultCode OpenCodec(FourCharTag component_type, FourCharTag codec_type, Component chosen,
                     UniqueInstance& codec);

}  // namespace ferrolink::host
