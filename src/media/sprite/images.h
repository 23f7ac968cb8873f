// The images that sprites show: the image switch with fallbacks and registration points, inline images,
// and the images that video inputs supply.
#pragma once

#include "media/sprite/globals.h"

namespace ferrolink::sprite {

// What the engine's sprite is given for an image.
struct SpriteShownImage {
  ImageDescHandle description = nullptr;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  bool from_video = false;
};

// The image's own data or its video input's; nothing while it has neither.
SpriteShownImage SpriteImageShown(SpriteGlobals& globals, uint16_t image);
// The image's own data, once they are there; nothing before.
SpriteShownImage SpriteOwnImage(SpriteGlobals& globals, uint16_t image);

// An inline image: a stored description, then the image data. They must stay where they are.
ResultCode SpriteTakeInlineImage(SpriteGlobals& globals, int32_t image, ByteSpan stored);

// Shows image `image` on the sprite, or its fallback, or its video. With `record`, a matrix that changes
// with the registration point is held as a caller's value.
ResultCode SpriteSetImageIndex(SpriteGlobals& globals, size_t slot, int32_t image, bool record);

// Has every sprite that shows the image take it again, each one even after another fails, so that none is
// left showing a video world that goes; answers the first failure.
ResultCode SpriteSwitchImageEverywhere(SpriteGlobals& globals, int32_t image);

// Notes in each image the video input that supplies it.
void SpriteNoteVideoImages(SpriteGlobals& globals);

// Frees the images with what they own: descriptions, loaded data, names and data handlers.
void SpriteFreeImages(SpriteGlobals& globals);

// Fills the background world under the sprites on the background layer that show the image.
void SpriteEraseBackgroundImage(SpriteGlobals& globals, int32_t image);

// Starts loading an image by data reference; it shows its fallback until the data arrive.
ResultCode SpriteLoadImageByReference(SpriteGlobals& globals, int32_t image, ByteSpan reference,
                                      uint32_t type);

// Gives the data handlers of pending loads time.
void SpriteTaskImageLoads(SpriteGlobals& globals);

}  // namespace ferrolink::sprite
