/*
 * Decides what each sprite shows, which may be an image's own data, its fallback or the current
 * frame of a video input, and passes the description and pixels to the sprite engine. Inline
 * images are unpacked into the image table first; setting a sprite's index then picks the source,
 * and when a source changes, the sprites that show that image are set again. Sprites borrow
 * descriptions and data from the table and the inputs, so these must outlast their use. Index 0
 * means no image throughout.
 */
#include "media/sprite/images.h"

#include "media/sprite/format.h"
#include "media/sprite/samples.h"
#include "media/sprite/track_calls.h"
#include "media/sprite/world.h"

namespace ferrolink::sprite {
namespace {

// Entry 0 of the table stands for no image, so a count of 4 allows images 1 to 3.
bool InRange(const SpriteGlobals& globals, int32_t image) {
  return image >= 1 && static_cast<size_t>(image) < globals.images.Count();
}

SpriteInputSlot* ActiveVideo(SpriteGlobals& globals, int32_t image) {
  if (!InRange(globals, image)) return nullptr;
  const int32_t input = globals.images[image].video_input;
  if (input < 1 || static_cast<size_t>(input) > globals.inputs.Count()) return nullptr;
  SpriteInputSlot& slot = globals.inputs[input - 1];
  // An input that is linked to the image still has to be active and of video type; otherwise the
  // image falls back on its own data.
  return slot.active && slot.type == kVideoInput ? &slot : nullptr;
}

bool HasData(SpriteGlobals& globals, int32_t image) {
  return InRange(globals, image) && globals.images[image].ready;
}

// The fields that decide whether a codec can go on drawing with the description it has.
bool SameKind(ImageDescHandle a, ImageDescHandle b) {
  if (!a || !b) return false;
  const ImageDescRecord& x = **a;
  const ImageDescRecord& y = **b;
  return x.codec_type == y.codec_type && x.width == y.width && x.height == y.height && x.depth == y.depth;
}

// A sprite that cannot take a new description shows nothing, rather than new data under the old one, or old
// data that may be about to go.
ResultCode ShowDescription(Sprite sprite, ImageDescHandle description) {
  const ResultCode error = AssignSpriteProperty(sprite, kEngineDescription, ToSlot(description));
  if (error) {
    AssignSpriteProperty(sprite, kEngineDescription, 0);
    AssignSpriteProperty(sprite, kEngineData, 0);
  }
  return error;
}

}  // namespace

// Video takes precedence over the image's own data. The fallback image plays no part here.
SpriteShownImage SpriteImageShown(SpriteGlobals& globals, uint16_t image) {
  if (const SpriteInputSlot* video = ActiveVideo(globals, image)) {
    return {video->world_description, PixelDataAddress(video->video_world->pixel_map), 0, true};
  }
  return SpriteOwnImage(globals, image);
}

// The description and data are lent, not copied, and the image entry keeps ownership. An image
// that isn't ready gives an empty result.
SpriteShownImage SpriteOwnImage(SpriteGlobals& globals, uint16_t image) {
  if (!HasData(globals, image)) return {};
  const SpriteImage& entry = globals.images[image];
  return {entry.description, entry.data, entry.data_size, false};
}

// The stored bytes are a description, which begins with its own big-endian size, followed by the
// pixels. With 500 bytes and a size of 120, the data starts at byte 120 and has 380 bytes. The
// entry points into `stored`, which must therefore outlive it. The caller must pass a valid index.
ResultCode SpriteTakeInlineImage(SpriteGlobals& globals, int32_t image, ByteSpan stored) {
  ByteReader in(stored);
  const uint32_t size = in.Big32();
  if (size < sizeof(ImageDescRecord) || size > stored.size()) return ErrMalformedAtom;
  ImageDescHandle description = nullptr;
  if (const ResultCode error =
          NewMovableBlockFromBytes(stored.data(), reinterpret_cast<Handle*>(&description), size)) {
    return error;
  }
  // The entry is filled in after the last step that can fail, so an error leaves it untouched.
  if (const ResultCode error = FlipImageDescription(description)) {
    FreeMovableBlock(description);
    return error;
  }
  SpriteImage& entry = globals.images[image];
  entry.description = description;
  entry.data = stored.data() + size;
  entry.data_size = static_cast<int32_t>(stored.size() - size);
  entry.ready = true;
  return ResultOK;
}

// Images are set in the order description, data size, data, so that the codec never gets new
// pixels under an old description. Once the index is stored, a changed registration point has the
// matrix set again.
ResultCode SpriteSetImageIndex(SpriteGlobals& globals, size_t slot, int32_t image, bool record) {
  if (image < 0 || (image != 0 && !InRange(globals, image))) return ErrBadParameter;
  const Sprite sprite = globals.sprites[slot].sprite;
  if (image == 0) {
    globals.sprites[slot].image = 0;
    return AssignSpriteProperty(sprite, kEngineDescription, 0);
  }
  int32_t source = image;
  // An image without data shows its fallback if that is ready, otherwise its own video. With
  // neither, the sprite shows nothing but still keeps the index, so that a later switch of this
  // image finds it.
  if (!HasData(globals, image)) {
    const uint16_t fallback = globals.images[image].fallback;
    if (HasData(globals, fallback)) {
      source = fallback;
    } else if (!ActiveVideo(globals, image)) {
      globals.sprites[slot].image = static_cast<uint16_t>(image);
      return AssignSpriteProperty(sprite, kEngineDescription, 0);
    }
  }
  const uint16_t current = globals.sprites[slot].image;
  // Must be read before the slot's index changes. A sprite that had no image counts as having its
  // registration point at zero.
  const FixedXY old_point = InRange(globals, current) ? globals.images[current].registration : FixedXY{};
  const bool moved = !(globals.images[source].registration == old_point);

  if (const SpriteInputSlot* video = ActiveVideo(globals, source)) {
    if (const ResultCode error = ShowDescription(sprite, video->world_description)) return error;
    // The world's pixels are as large as its description says, not as the image shown before them.
    AssignSpriteProperty(sprite, kEngineDataSize, 0);
    AssignSpriteProperty(sprite, kEngineData, ToSlot(PixelDataAddress(video->video_world->pixel_map)));
    globals.sprites[slot].image_from_video = true;
  } else {
    const SpriteImage& entry = globals.images[source];
    ImageDescHandle shown = nullptr;
    ReadSpriteProperty(sprite, kEngineDescription, &shown);
    // Within one group and with a matching description, the codec goes on with the one it has and
    // just the data changes. After a video frame the description is set anew.
    const bool keep = !globals.sprites[slot].image_from_video && InRange(globals, current) &&
                      globals.images[current].group == entry.group && SameKind(shown, entry.description);
    if (!keep) {
      if (const ResultCode error = ShowDescription(sprite, entry.description)) return error;
    }
    AssignSpriteProperty(sprite, kEngineDataSize, entry.data_size);
    AssignSpriteProperty(sprite, kEngineData, ToSlot(entry.data));
    globals.sprites[slot].image_from_video = false;
  }
  // Stores the image asked for, not the source: when image 4 is drawn with fallback 2, the slot
  // holds 4.
  globals.sprites[slot].image = static_cast<uint16_t>(image);
  if (!moved) return ResultOK;
  // The sprite's own matrix doesn't change. Setting it again brings in the new registration point,
  // and the copy keeps the argument apart from the field being set.
  const Matrix3x3 own = globals.sprites[slot].matrix;
  return SpriteSetProperty(globals, globals.sprites[slot].id, kPropertyMatrix, ToSlot(&own), record);
}

ResultCode SpriteSwitchImageEverywhere(SpriteGlobals& globals, int32_t image) {
  ResultCode result = ResultOK;
  for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
    if (globals.sprites[slot].image != image) continue;
    const ResultCode error = SpriteSetImageIndex(globals, slot, image, false);
    // Keeps the first error but goes on, so one failing sprite doesn't hold up the others.
    if (!result) result = error;
  }
  return result;
}

void SpriteNoteVideoImages(SpriteGlobals& globals) {
  for (size_t input = 0; input < globals.inputs.Count(); ++input) {
    const SpriteInputSlot& slot = globals.inputs[input];
    if (slot.type == kVideoInput && InRange(globals, static_cast<int32_t>(slot.object))) {
      // Inputs are numbered from 1 because 0 means none. If two inputs name the same image, the
      // later one wins.
      globals.images[slot.object].video_input = static_cast<int32_t>(input + 1);
    }
  }
}

void SpriteFreeImages(SpriteGlobals& globals) {
  for (size_t image = 0; image < globals.images.Count(); ++image) {
    SpriteImage& entry = globals.images[image];
    FreeBlock(entry.description);
    FreeBlock(entry.loaded);
    FreeBlock(entry.file_name);
    // The handler goes before the read context, because a read under way may still use the context
    // until its handler is closed.
    if (entry.data_handler) ReleaseComponentInstance(entry.data_handler);
    if (entry.read_context) FreeFixedBlock(entry.read_context);
  }
  globals.images.Free();
  globals.loads_pending = false;
}

// Fills the background where sprites on the background layer show this image. Without a background
// world or a description to give the size, there is nothing to do.
void SpriteEraseBackgroundImage(SpriteGlobals& globals, int32_t image) {
  if (!globals.background || !InRange(globals, image)) return;
  const SpriteInputSlot* video = ActiveVideo(globals, image);
  const ImageDescHandle description = video ? video->world_description : globals.images[image].description;
  if (!description) return;
  for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
    if (globals.sprites[slot].image != image) continue;
    int16_t layer = 0;
    ReadSpriteProperty(globals.sprites[slot].sprite, kPropertyLayer, &layer);
    if (layer != kBackgroundLayer) continue;
    Rect16 area = Rect16::OfSize((*description)->width, (*description)->height);
    // The image's rectangle starts at its own size and is then carried by the sprite's composed
    // matrix to the place to fill.
    const Matrix3x3 placement = SpriteComposeMatrix(globals, globals.sprites[slot]);
    TransformRectBy(&placement, &area, nullptr);
    SpriteFillBackground(globals, &area);
  }
}

}  // namespace ferrolink::sprite
