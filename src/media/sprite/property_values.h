// A sprite property's value: as a sample stores it, big-endian in an atom, and as it is held, in native
// order.
#pragma once

#include "frame/atom.h"
#include "media/sprite/globals.h"

namespace ferrolink::sprite {

// Where a sample gives no draw mode.
inline constexpr DrawModeRecord kSpriteDefaultDrawMode = {kModeDitherFlag, {}};

// The size of a property's value: 36, 2, 2, 10, 4 or 2; 0 for another property.
size_t SpritePropertySize(uint32_t property);

// The stored value of the atom in native order; false when the atom is too short for the property.
bool SpriteReadStoredValue(Atom atom, uint32_t property, uint8_t* value);

// The value that a property has where no atom gives one, in native order.
void SpriteDefaultValue(uint32_t property, uint8_t* value);

}  // namespace ferrolink::sprite
