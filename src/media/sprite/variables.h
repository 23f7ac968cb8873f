// The track's variables: numbers and texts by ID, which wired actions read and set.
#pragma once

#include "media/sprite/globals.h"

namespace ferrolink::sprite {

// Setting one kind of variable replaces the other.
ResultCode SpriteSetNumberVariable(SpriteGlobals& globals, uint32_t id, float value);
// The text need not end in a zero; it is stored with one.
ResultCode SpriteSetTextVariable(SpriteGlobals& globals, uint32_t id, ByteSpan text);

// A text is read as a decimal number; one that is none reads as 0.
ResultCode SpriteGetVariable(SpriteGlobals& globals, uint32_t id, float* value);
// A number is written as an integer when it is one, else with three decimals. The caller owns the block.
ResultCode SpriteGetTextVariable(SpriteGlobals& globals, uint32_t id, Handle* text);

// The text a number is shown as: "2", "2.500", "-0.250".
void SpriteFormatNumber(float value, char (&text)[64]);

}  // namespace ferrolink::sprite
