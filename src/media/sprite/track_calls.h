// The sprite track's own calls: properties, hit tests, counts, names, image facts, sprites added and
// removed while the track plays, and variables.
#pragma once

#include "media/sprite/globals.h"

namespace ferrolink::sprite {

// Sets a property of a sprite from a call's value: a pointer for the matrix and the mode, else the number.
// With `record` the value is held against the samples.
ResultCode SpriteSetProperty(SpriteGlobals& globals, uint32_t id, uint32_t property, Slot value, bool record);

// Makes a sprite from the record; with `remember` it is made again when the world is rebuilt.
ResultCode SpriteAddSprite(SpriteGlobals& globals, const NewSpriteRecord& record, bool remember);

ResultCode SpriteSetPropertyShort(SpriteGlobals& globals, int16_t id, uint32_t property, Slot value);
ResultCode SpriteGetPropertyShort(SpriteGlobals& globals, int16_t id, uint32_t property, void* value);
ResultCode SpriteProbeSpritesShort(SpriteGlobals& globals, uint32_t flags, Point16 point, int16_t* id);
ResultCode SpriteGetSpriteCount(SpriteGlobals& globals, uint16_t* count);
ResultCode SpriteGetImageCount(SpriteGlobals& globals, uint16_t* count);
ResultCode SpriteDescribeImage(SpriteGlobals& globals, int16_t image, ImageDescHandle description);
ResultCode SpriteShownSampleNumber(SpriteGlobals& globals, int32_t* number);
ResultCode SpriteReadSpriteName(SpriteGlobals& globals, uint32_t id, uint8_t* name);
ResultCode SpriteReadImageName(SpriteGlobals& globals, int16_t image, uint8_t* name);
ResultCode SpriteSetPropertyCall(SpriteGlobals& globals, uint32_t id, uint32_t property, Slot value);
ResultCode SpriteGetProperty(SpriteGlobals& globals, uint32_t id, uint32_t property, void* value);
ResultCode SpriteProbeSprites(SpriteGlobals& globals, uint32_t flags, Point16 point, uint32_t* id);
ResultCode SpriteProbeSprite(SpriteGlobals& globals, uint32_t id, uint32_t flags, Point16 point, bool* hit);
ResultCode SpriteGetSpriteIDFromIndex(SpriteGlobals& globals, int16_t index, uint32_t* id);
ResultCode SpriteGetSpriteIndexFromID(SpriteGlobals& globals, uint32_t id, uint16_t* index);
ResultCode SpriteSetVariableCall(SpriteGlobals& globals, uint32_t id, const float* value);
ResultCode SpriteGetVariableCall(SpriteGlobals& globals, uint32_t id, float* value);
ResultCode SpriteGetImageProperty(SpriteGlobals& globals, int16_t image, uint32_t property, void* value);
ResultCode SpriteAddNewSprite(SpriteGlobals& globals, NewSpriteRecord* record);
ResultCode SpriteRemoveSprite(SpriteGlobals& globals, uint32_t id);
ResultCode SpriteSetStringVariable(SpriteGlobals& globals, uint32_t id, const char* text);
ResultCode SpriteGetStringVariable(SpriteGlobals& globals, uint32_t id, Handle* text);

ResultCode SpriteProbeForTarget(SpriteGlobals& globals, uint32_t flags, Point16 point, uint32_t* id);
ResultCode SpriteProbeTarget(SpriteGlobals& globals, uint32_t id, uint32_t flags, Point16 point, bool* hit);

}  // namespace ferrolink::sprite
