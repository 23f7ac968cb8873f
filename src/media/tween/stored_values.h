// The values of a list tween, from their stored form to the one in which they are sent.
#pragma once

#include <span>

#include "frame/records/tweens.h"

namespace ferrolink::tween {

// Converts in place; bytes beyond the value stay as they are. False for a type that is not known, and for
// too few bytes.
bool MakeValueNative(TweenValueType type, std::span<uint8_t> value);

}  // namespace ferrolink::tween
