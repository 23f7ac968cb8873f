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

// The sprite's atom of the property when it holds a whole value. A shorter one counts as none, so that what
// lies beneath it applies: the key frame's value, or the default.
Atom SpritePropertyAtom(Atom sprite, uint32_t property);

// The stored value of the property atom in native order; the default when the atom is none or too short.
void SpriteReadStoredValue(Atom atom, uint32_t property, uint8_t* value);

}  // namespace ferrolink::sprite
