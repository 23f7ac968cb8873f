/*
 * Answers calls on the sprite track by ID, index or point. A set finds the sprite's slot, hands
 * the value to the engine as bytes and, when recorded, holds it against the samples; a get reads
 * the slot or the engine's sprite. Sprites added here are also listed in globals.added_sprites,
 * from which a rebuilt world makes them again. Slot pointers hold until the sprite list changes.
 * Sprite indexes and image numbers start at 1, and ID 0 means no sprite in an answer and a free ID
 * in a new record.
 */
#include "media/sprite/track_calls.h"

#include <cstddef>
#include <cstring>

#include "frame/atom.h"
#include "media/sprite/format.h"
#include "media/sprite/images.h"
#include "media/sprite/property_values.h"
#include "media/sprite/samples.h"
#include "media/sprite/variables.h"

namespace ferrolink::sprite {
namespace {

constexpr uint32_t kImageRegistration = 1000;
constexpr uint32_t kImageGroup = 1001;
constexpr uint32_t kProbeTargetFlag = 16;

// Entry 0 of the image list is not an image, so a list of 4 entries has images 1 to 3. An empty
// list has none.
bool ImageInRange(const SpriteGlobals& globals, int32_t image) {
  return image >= 1 && static_cast<size_t>(image) < globals.images.Count();
}

// The pointer must lie in the list's present block, so take the index before anything adds or
// removes a sprite.
size_t SlotIndex(SpriteGlobals& globals, const SpriteSlot* slot) {
  return static_cast<size_t>(slot - globals.sprites.Data());
}

// A call's value as the bytes of the property.
bool ValueBytes(uint32_t property, Slot value, uint8_t (&bytes)[sizeof(Matrix3x3)]) {
  switch (property) {
    case kPropertyMatrix:
    case kPropertyDrawMode: {
      // For these two the call's value is an address. The bytes are copied out, so the caller's
      // memory is not needed after the call; the buffer has room for a matrix, which no property's
      // size may exceed.
      const auto* pointer = reinterpret_cast<const uint8_t*>(value);
      if (!pointer) return false;
      CopyBytes(pointer, bytes, SpritePropertySize(property));
      return true;
    }
    case kPropertyVisible:
    case kPropertyLayer:
    // These are 16-bit values and the upper bits are dropped: a layer of -1 becomes 0xFFFF, and
    // 65537 would become 1.
    case kPropertyImage: StoreNative(bytes, static_cast<uint16_t>(value)); return true;
    case kPropertyActionHandler: StoreNative(bytes, static_cast<uint32_t>(value)); return true;
    default: return false;
  }
}

// Moves a point of the port into the sprite layer when the sprites scale to the world.
Point16 IntoLayer(SpriteGlobals& globals, Point16 point) {
  // The offset is the one that SpriteAssignWorldMatrix puts in the world's matrix in this case.
  // With the layer's left edge at 20, a point at 5 is tested at 25.
  if (globals.scale_to_world && globals.sprite_layer) {
    point.h = static_cast<int16_t>(point.h + globals.sprite_layer->bounds.left);
    point.v = static_cast<int16_t>(point.v + globals.sprite_layer->bounds.top);
  }
  return point;
}

// Copies a text led by its length byte, without an ending zero. A missing or empty name leaves
// `out` alone, so callers empty it first.
ResultCode CopyName(Atom name, uint8_t* out) {
  if (!name) return ResultOK;
  const ByteSpan bytes = name.Data();
  if (bytes.empty()) return ResultOK;
  // The length byte is not relied on: it is held to the bytes that follow it and to the room in
  // `out`. A length of 10 with 4 bytes behind it copies 4 and stores 4.
  const size_t length = std::min<size_t>(bytes[0], std::min(bytes.size() - 1, kPascalTextBytes - 1));
  out[0] = static_cast<uint8_t>(length);
  CopyBytes(bytes.data() + 1, out + 1, length);
  return ResultOK;
}

}  // namespace

ResultCode SpriteSetProperty(SpriteGlobals& globals, uint32_t id, uint32_t property, Slot value,
                             bool record) {
  SpriteSlot* slot = FindSlot(globals, id);
  if (!slot) return ErrUnknownSpriteID;
  // The calls below take an index, which still names the slot if the list's block moves.
  const size_t index = SlotIndex(globals, slot);
  uint8_t bytes[sizeof(Matrix3x3)] = {};
  if (!ValueBytes(property, value, bytes)) return ErrBadParameter;
  const size_t size = SpritePropertySize(property);
  // Applied before it is recorded, so that a value the engine refuses is not held against later
  // samples.
  if (const ResultCode error = SpriteApplyValue(globals, index, property, {bytes, size}, record))
    return error;
  if (!record) return ResultOK;
  return SpriteRecordOverride(globals, index, property, kCallerSetter, {bytes, size}, false);
}

ResultCode SpriteAddSprite(SpriteGlobals& globals, const NewSpriteRecord& given, bool remember) {
  const NewSpriteRecord record = given;  // The caller's may lie in the list that grows.
  uint32_t id = record.id;
  if (id != 0) {
    if (FindSlot(globals, id)) return ErrDuplicateSpriteID;
  } else {
    // The search starts past the count and climbs over IDs in use: with sprites 1, 2 and 4 it
    // tries 4, finds it taken and settles on 5.
    id = static_cast<uint32_t>(globals.sprites.Count()) + 1;
    while (FindSlot(globals, id)) ++id;
  }
  SpriteSlot slot = {};
  slot.id = id;
  slot.image = record.image;
  CopyBytes(reinterpret_cast<const uint8_t*>(&record) + offsetof(NewSpriteRecord, matrix), &slot.matrix,
            sizeof slot.matrix);  // The record is packed.
  slot.action_handler = record.action_handler;
  // Its own data only: the image's video reaches the sprites that show it when the video starts.
  const SpriteShownImage shown = SpriteOwnImage(globals, slot.image);
  // The slot keeps the sprite's own matrix and the engine gets the composed one. Composing uses
  // the slot's image and matrix, so both are set before this.
  const Matrix3x3 placement = SpriteComposeMatrix(globals, slot);
  if (const ResultCode error = CreateSprite(&slot.sprite, globals.world, shown.description, shown.data,
                                            &placement, record.visible != 0, record.layer)) {
    return error;
  }
  // Copied to a local first, because the engine is given an address and the field in the packed
  // record may not be aligned.
  const DrawModeRecord mode = record.draw_mode;
  AssignSpriteProperty(slot.sprite, kPropertyDrawMode, ToSlot(&mode));
  AssignSpriteProperty(slot.sprite, kEngineDataSize, shown.size);
  // Until the slot is in the list nothing else knows the engine's sprite, so a failure here has to
  // destroy it.
  if (const ResultCode error = globals.sprites.Append(slot)) {
    DestroySprite(slot.sprite);
    return error;
  }
  if (!remember) return ResultOK;
  // Kept under the ID that the sprite took, so that a world made anew adds it back under that ID and a
  // removal forgets it; kept under 0, a second sprite of ID 0 would not come back, nor would a removed one
  // stay away.
  for (size_t i = 0; i < globals.added_sprites.Count(); ++i) {
    // An entry already under this ID stays as it is; with a second one, a rebuild would ask for an
    // ID that is taken.
    if (globals.added_sprites[i].id == id) return ResultOK;
  }
  NewSpriteRecord kept = record;
  kept.id = id;
  return globals.added_sprites.Append(kept);
}

// The ID is widened with its sign: -1 becomes 0xFFFFFFFF. IDs from 32768 up to 65535 therefore
// cannot be named through the short calls.
ResultCode SpriteSetPropertyShort(SpriteGlobals& globals, int16_t id, uint32_t property, Slot value) {
  return SpriteSetPropertyCall(globals, static_cast<uint32_t>(id), property, value);
}

ResultCode SpriteGetPropertyShort(SpriteGlobals& globals, int16_t id, uint32_t property, void* value) {
  return SpriteGetProperty(globals, static_cast<uint32_t>(id), property, value);
}

ResultCode SpriteProbeSpritesShort(SpriteGlobals& globals, uint32_t flags, Point16 point, int16_t* id) {
  if (!id) return ErrBadParameter;
  // Without a world the answer is left as it was, so the caller should set it beforehand.
  // SpriteProbeSprites, in contrast, clears it first.
  if (!globals.world) return ResultOK;
  uint32_t found = 0;
  const ResultCode error = SpriteProbeSprites(globals, flags, point, &found);
  *id = static_cast<int16_t>(found);
  return error;
}

ResultCode SpriteGetSpriteCount(SpriteGlobals& globals, uint16_t* count) {
  if (count) *count = static_cast<uint16_t>(globals.sprites.Count());
  return ResultOK;
}

ResultCode SpriteGetImageCount(SpriteGlobals& globals, uint16_t* count) {
  // Entry 0 is not counted. The empty list is handled apart because 0 - 1 would wrap to a huge
  // number.
  if (count) *count = static_cast<uint16_t>(globals.images.Count() > 0 ? globals.images.Count() - 1 : 0);
  return ResultOK;
}

ResultCode SpriteDescribeImage(SpriteGlobals& globals, int16_t image, ImageDescHandle description) {
  if (!description) return ErrBadParameter;
  if (!ImageInRange(globals, image)) return ErrBadImageIndex;
  // The caller's block is emptied before the image's own description is looked up, so an image
  // that has none leaves it with size 0. A number out of range leaves the block alone.
  if (const ResultCode error = ResizeBlock(description, 0)) return error;
  const ImageDescHandle own = globals.images[image].description;
  if (!own) return ErrBadImageIndex;
  return CopyMovableBlock(own, description);
}

ResultCode SpriteShownSampleNumber(SpriteGlobals& globals, int32_t* number) {
  // A number of 0 means that no override sample applies. With key frame 3 and override 5 the
  // answer is 5; with override 0 it is 3.
  if (number) *number = globals.override_number ? globals.override_number : globals.key_number;
  return ResultOK;
}

ResultCode SpriteReadSpriteName(SpriteGlobals& globals, uint32_t id, uint8_t* name) {
  if (id == 0 || !name) return ErrBadParameter;
  // An unknown ID is no error here and leaves the buffer untouched.
  if (!FindSlot(globals, id)) return ResultOK;
  name[0] = 0;
  // Names come from the key frame, so an added sprite whose ID is not in it reads as an empty
  // name.
  return CopyName(Atom::Root(globals.KeyFrame()).ChildWithId(kSpriteAtom, id).Child(kNameAtom), name);
}

ResultCode SpriteReadImageName(SpriteGlobals& globals, int16_t image, uint8_t* name) {
  // Emptied before the image number is checked, so that a refused call leaves an empty name too.
  if (name) name[0] = 0;
  if (!name || !ImageInRange(globals, image)) return ErrBadParameter;
  const Atom images = Atom::Root(globals.KeyFrame()).Child(kDefaultsAtom).Child(kImagesAtom);
  return CopyName(images.Child(kImageAtom, image).Child(kNameAtom), name);
}

ResultCode SpriteSetPropertyCall(SpriteGlobals& globals, uint32_t id, uint32_t property, Slot value) {
  return SpriteSetProperty(globals, id, property, value, true);
}

ResultCode SpriteGetProperty(SpriteGlobals& globals, uint32_t id, uint32_t property, void* value) {
  SpriteSlot* slot = FindSlot(globals, id);
  if (!slot) return ErrUnknownSpriteID;
  if (!value) return ErrBadParameter;
  switch (property) {
    // These come from the slot. The matrix is therefore the sprite's own, without the image's
    // registration or the track's matrix. The caller's buffer must have room for the property's
    // type.
    case kPropertyMatrix: StoreNative(value, slot->matrix); return ResultOK;
    case kPropertyActionHandler: StoreNative(value, slot->action_handler); return ResultOK;
    case kPropertyImage: StoreNative(value, slot->image); return ResultOK;
    default:
      // The engine's own properties form one run of numbers and are read from its sprite; other
      // numbers are refused.
      if (property >= kEngineDescription && property <= kEngineDataSize) {
        return ReadSpriteProperty(slot->sprite, static_cast<int32_t>(property), value);
      }
      return ErrBadParameter;
  }
}

ResultCode SpriteProbeSprites(SpriteGlobals& globals, uint32_t flags, Point16 point, uint32_t* id) {
  if (!id) return ErrBadParameter;
  *id = 0;
  if (!globals.world) return ResultOK;
  Sprite found = nullptr;
  if (const ResultCode error = SpriteAtPoint(globals.world, flags, IntoLayer(globals, point), &found)) {
    return error;
  }
  // The engine answers with its own sprite, which is matched against the slots to find the ID.
  // When nothing is hit, the loop does not run and the ID stays 0.
  for (size_t slot = 0; found && slot < globals.sprites.Count(); ++slot) {
    if (globals.sprites[slot].sprite == found) *id = globals.sprites[slot].id;
  }
  return ResultOK;
}

ResultCode SpriteProbeSprite(SpriteGlobals& globals, uint32_t id, uint32_t flags, Point16 point, bool* hit) {
  if (id == 0 || !hit) return ErrBadParameter;
  *hit = false;
  const SpriteSlot* slot = FindSlot(globals, id);
  // A sprite that does not exist is simply not hit. The property calls answer an error for the
  // same ID.
  if (!slot) return ResultOK;
  return SpriteContainsPoint(slot->sprite, flags, IntoLayer(globals, point), hit);
}

ResultCode SpriteGetSpriteIDFromIndex(SpriteGlobals& globals, int16_t index, uint32_t* id) {
  // Indexes run from 1 to the count, and index 1 is slot 0. Removing a sprite moves the later ones
  // down, so an index should not be kept across a removal.
  if (!id || index < 1 || static_cast<size_t>(index) > globals.sprites.Count()) return ErrBadParameter;
  *id = globals.sprites[index - 1].id;
  return ResultOK;
}

ResultCode SpriteGetSpriteIndexFromID(SpriteGlobals& globals, uint32_t id, uint16_t* index) {
  if (!index) return ErrBadParameter;
  *index = 0;
  const SpriteSlot* slot = FindSlot(globals, id);
  if (!slot) return ErrUnknownSpriteID;
  *index = static_cast<uint16_t>(slot - globals.sprites.Data() + 1);
  return ResultOK;
}

ResultCode SpriteSetVariableCall(SpriteGlobals& globals, uint32_t id, const float* value) {
  // Checked here because the value is read before the call; the get below leaves its null check to
  // SpriteGetVariable.
  if (!value) return ErrBadParameter;
  return SpriteSetNumberVariable(globals, id, *value);
}

ResultCode SpriteGetVariableCall(SpriteGlobals& globals, uint32_t id, float* value) {
  return SpriteGetVariable(globals, id, value);
}

ResultCode SpriteGetImageProperty(SpriteGlobals& globals, int16_t image, uint32_t property, void* value) {
  if (!value || !ImageInRange(globals, image)) return ErrBadParameter;
  const SpriteImage& entry = globals.images[image];
  switch (property) {
    case kImageRegistration: StoreNative(value, entry.registration); return ResultOK;
    case kImageGroup: StoreNative(value, entry.group); return ResultOK;
    default: return ErrBadParameter;
  }
}

ResultCode SpriteAddNewSprite(SpriteGlobals& globals, NewSpriteRecord* record) {
  // The new sprite is made on the engine at once, which needs a world.
  if (!record || !globals.world) return ErrBadParameter;
  return SpriteAddSprite(globals, *record, true);
}

ResultCode SpriteRemoveSprite(SpriteGlobals& globals, uint32_t id) {
  SpriteSlot* slot = FindSlot(globals, id);
  if (!slot) return ErrInvalidSprite;
  // The engine's sprite goes first, while the slot still names it. After the erase the pointer
  // shows the next sprite or the end of the list, so the steps below compare with `id`.
  DestroySprite(slot->sprite);
  globals.sprites.Erase(SlotIndex(globals, slot));
  if (globals.pressed_sprite == id) globals.pressed_sprite = 0;
  // An added sprite must also leave this list, or a rebuild would bring it back. A sprite of the
  // key frame has no entry here unless it was added under the same ID.
  for (size_t i = 0; i < globals.added_sprites.Count(); ++i) {
    if (globals.added_sprites[i].id == id) {
      globals.added_sprites.Erase(i);
      break;
    }
  }
  return ResultOK;
}

ResultCode SpriteSetStringVariable(SpriteGlobals& globals, uint32_t id, const char* text) {
  if (!text) return ErrBadParameter;
  return SpriteSetTextVariable(globals, id, {reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1});
}

ResultCode SpriteGetStringVariable(SpriteGlobals& globals, uint32_t id, Handle* text) {
  return SpriteGetTextVariable(globals, id, text);
}

ResultCode SpriteProbeForTarget(SpriteGlobals& globals, uint32_t flags, Point16 point, uint32_t* id) {
  if (!id) return ErrBadParameter;
  uint32_t found = 0;
  const ResultCode error = SpriteProbeSprites(globals, flags, point, &found);
  *id = found;
  return error;
}

ResultCode SpriteProbeTarget(SpriteGlobals& globals, uint32_t id, uint32_t flags, Point16 point, bool* hit) {
  if (!hit) return ErrBadParameter;
  // The flag is joined to the caller's own: flags of 3 go on as 19.
  return SpriteProbeSprite(globals, id, flags | kProbeTargetFlag, point, hit);
}

}  // namespace ferrolink::sprite
