// Key frames, override samples and the override mask: which sample applies at a media time, and how its
// sprites and their properties reach the sprite engine.
#pragma once

#include "media/sprite/globals.h"

namespace ferrolink::sprite {

// Loads and applies what the samples say at the time. `frame_actions` tells whether the sample that became
// current has frame actions.
ResultCode SpriteLoadSampleAtTime(SpriteGlobals& globals, TimeValue time, bool& frame_actions);

// Builds the sprites of the key frame on the engine.
ResultCode SpriteLoadKeyFrame(SpriteGlobals& globals);

// Makes the world, then the key frame's sprites, those added since, and every sample and outside value over
// them. A failure leaves no world.
ResultCode SpriteRebuildWorld(SpriteGlobals& globals);

// Destroys the sprites and the images, and forgets the pressed sprite.
void SpriteDisposeSprites(SpriteGlobals& globals);

// Gives back the held samples and forgets them.
void SpriteReleaseSamples(SpriteGlobals& globals);

// The sprite's matrix from its image to the world: the image's registration point at the origin, then its
// own matrix, then the track's when sprites scale to the world.
Matrix3x3 SpriteComposeMatrix(const SpriteGlobals& globals, const SpriteSlot& slot);

// Applies one property to the sprite, from the samples, or with `from_store` from the outside values.
// `only_from_override` leaves a key-frame value alone; `only_if_overridden` puts one back only over a
// sample's value.
ResultCode SpriteSetSampleProperty(SpriteGlobals& globals, size_t slot, uint32_t property,
                                   bool only_from_override, bool only_if_overridden, bool from_store);

// A value set from outside, held against the samples under its setter's tag.
inline constexpr FourCharTag kTweenSetter = "twee"_tag;
inline constexpr FourCharTag kCallerSetter = "setp"_tag;
ResultCode SpriteRecordOverride(SpriteGlobals& globals, size_t slot, uint32_t property, FourCharTag setter,
                                ByteSpan value, bool keep_existing);
ResultCode SpriteClearOverride(SpriteGlobals& globals, size_t slot, uint32_t property, FourCharTag setter);

// Puts the value on the engine's sprite, in native order, without recording it.
ResultCode SpriteApplyValue(SpriteGlobals& globals, size_t slot, uint32_t property, ByteSpan value,
                            bool record_image_switch);

}  // namespace ferrolink::sprite
