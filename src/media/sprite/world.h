// Idle and drawing: the sprite world with its two offscreen worlds, and the calls through which the host
// changes the display.
#pragma once

#include "media/sprite/globals.h"

namespace ferrolink::sprite {

inline constexpr int16_t kBackgroundLayer = 32767;

ResultCode SpriteIdle(SpriteGlobals& globals, TimeValue time, uint32_t flags, uint32_t* flags_out,
                      const TimeStampRecord* now);

// Makes the worlds for the key frame; `ErrBadParameter` without one. A failure leaves none.
ResultCode SpriteBuildWorld(SpriteGlobals& globals);
// Drops the sprites and every world; the next idle makes them again.
void SpriteDisposeWorld(SpriteGlobals& globals);
// Fills the area of the background world, or all of it, with the background colour.
void SpriteFillBackground(SpriteGlobals& globals, const Rect16* area);

ResultCode SpriteSetDrawingPort(SpriteGlobals& globals, GraphicsPort port, GraphicsDevice device);
ResultCode SpriteResizeDisplay(SpriteGlobals& globals, Fixed16 width, Fixed16 height);
ResultCode SpriteAssignClip(SpriteGlobals& globals, RegionHandle clip);
ResultCode SpriteAssignMatrix(SpriteGlobals& globals, const Matrix3x3* matrix);
ResultCode SpriteAssignDrawMode(SpriteGlobals& globals, TransferMode mode, const ColorRGB16* color);
ResultCode SpriteAssignHints(SpriteGlobals& globals, uint32_t hints);
ResultCode SpriteMarkRegionStale(SpriteGlobals& globals, RegionHandle region);

}  // namespace ferrolink::sprite
