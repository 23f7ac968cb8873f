/*
 * Values arrive by one-based input number, and `inputs[input - 1]` remembers what that input
 * drives. Its type is read from the input map when a value first needs it, and the type then picks
 * the path. Property values are filed in `input_values` and laid over the sprite's sample values;
 * event types are queued when they change; video frames are decompressed into an offscreen world
 * that stands in for an image. Other types go to the delegate. A null data pointer withdraws what
 * the input gave. Releasing the inputs empties the table, so that types are read afresh
 * afterwards.
 */
#include "media/sprite/inputs.h"

#include "frame/atom.h"
#include "frame/component_calls.h"
#include "media/sprite/events.h"
#include "media/sprite/format.h"
#include "media/sprite/images.h"
#include "media/sprite/property_values.h"
#include "media/sprite/samples.h"
#include "media/sprite/track_calls.h"
#include "media/sprite/world.h"

namespace ferrolink::sprite {
namespace {

constexpr uint32_t kWithdrawnLeftAlone = 0xFFFFFFFF;  // A data pointer that means nothing.
constexpr FourCharTag kImageIndexAtom = 100;
constexpr uint32_t kWorldForDescriptionFlags = 4;
constexpr TransferMode kVideoMode = kModeDitherFlag;
constexpr CodecQuality kVideoAccuracy = 0x200;
constexpr Component kAnyCodec = static_cast<Component>(-1);  // The first that can.

// The input types that set a property of a sprite.
struct PropertyInput {
  // Compared with the type atom in the input map, and used again as the atom type under which the
  // value is kept.
  uint32_t type;
  uint32_t property;
};
constexpr PropertyInput kPropertyInputs[] = {{6, kPropertyMatrix},
                                             {7, kPropertyDrawMode},
                                             {11, kPropertyImage},
                                             {12, kPropertyLayer},
                                             {13, kPropertyVisible}};

// Zero stands for a type that sets no property, so callers also use the result as a test.
uint32_t PropertyOfInput(uint32_t type) {
  for (const auto& [input_type, property] : kPropertyInputs) {
    if (input_type == type) return property;
  }
  return 0;
}

// Keeps the value that an input gives a sprite, so that sprites made later start with it.
ResultCode KeepInputValue(SpriteGlobals& globals, uint32_t type, uint32_t id, const void* data, size_t size) {
  // A value is one child of the root, with the input's type as atom type and the sprite's ID as
  // atom ID. A type 12 input for sprite 5 is therefore atom (12, 5), and a later value replaces it
  // instead of adding another.
  const Atom root = Atom::Root(globals.input_values);
  const Atom kept = root.ChildWithId(type, id);
  if (!data) return kept.Remove();
  if (kept) return kept.Replace(data, size);
  return root.Insert(type, id, data, size);
}

void ReleaseVideo(GraphicsPort& world, SequenceId& sequence, ImageDescHandle& description) {
  // The sequence draws into the world, so it must end before the world is disposed of.
  if (sequence) EndImageDecompression(std::exchange(sequence, 0));
  if (world) DisposeOffscreenWorld(std::exchange(world, nullptr));
  FreeBlock(description);
}

// A video world with its sequence and description, released when it goes out of scope.
struct VideoParts {
  GraphicsPort world = nullptr;
  SequenceId sequence = 0;
  ImageDescHandle description = nullptr;

  VideoParts() = default;
  // A copy would release the same world and sequence a second time.
  VideoParts(const VideoParts&) = delete;
  VideoParts& operator=(const VideoParts&) = delete;
  ~VideoParts() { ReleaseVideo(world, sequence, description); }

  // Trades these for the slot's.
  void SwapWith(SpriteInputSlot& slot) {
    // The three change places together, because the sequence writes into this very world and the
    // description is of its pixels.
    std::swap(slot.video_world, world);
    std::swap(slot.sequence, sequence);
    std::swap(slot.world_description, description);
  }
};

// Expects `input` to lie within the table, from 1 to its count. An input that the map lacks keeps
// type 0, so the next value for it looks again.
ResultCode ReadInputType(SpriteGlobals& globals, uint32_t input) {
  const Atom atom = Atom::Root(globals.input_map).ChildWithId(kInputAtom, input);
  if (!atom) return ErrAtomNotFound;
  SpriteInputSlot& slot = globals.inputs[input - 1];
  if (const ResultCode error = atom.ChildWithId(kInputTypeAtom, 1).ReadBigEndian(slot.type)) return error;
  if (slot.type == kVideoInput) {
    // For a video input `object` is an image index; for property and event inputs it is a sprite
    // ID.
    atom.ChildWithId(kImageIndexAtom, 1).ReadBigEndian(slot.object);
    // Image indices start at 1. An index outside the table links no image, and when two inputs
    // name one image, the one read last supplies it.
    if (slot.object >= 1 && slot.object < globals.images.Count()) {
      globals.images[slot.object].video_input = static_cast<int32_t>(input);
    }
  } else if (PropertyOfInput(slot.type) || slot.type == kEventInput) {
    atom.ChildWithId(kInputObjectAtom, 1).ReadBigEndian(slot.object);
  }
  return ResultOK;
}

ResultCode SetPropertyInput(SpriteGlobals& globals, const SpriteInputSlot& slot, const void* data,
                            uint32_t size) {
  // The value is kept before the sprite is looked for. A value for a sprite that does not exist
  // yet thus succeeds and waits in `input_values`.
  const uint32_t property = PropertyOfInput(slot.type);
  const size_t expected = SpritePropertySize(property);
  // Longer data are accepted, but just the first `expected` bytes are used.
  if (data && size < expected) return ErrBadParameter;
  if (const ResultCode error = KeepInputValue(globals, slot.type, slot.object, data, expected)) return error;
  SpriteSlot* sprite = FindSlot(globals, slot.object);
  if (!sprite) return ResultOK;
  const size_t index = static_cast<size_t>(sprite - globals.sprites.Data());
  if (!data) {
    // Withdrawal takes away the override and lets the sample's own value show again. If no
    // override could be cleared, there is nothing to restore, and that counts as success.
    if (SpriteClearOverride(globals, index, property, kTweenSetter) != ResultOK) return ResultOK;
    return SpriteSetSampleProperty(globals, index, property, false, false, false);
  }
  uint8_t value[sizeof(Matrix3x3)] = {};
  CopyBytes(data, value, expected);
  // The first byte alone decides, widened to a 16-bit 0 or 1: a first byte of 5 gives 1, whatever
  // follows it. The kept copy has the bytes as they came.
  if (property == kPropertyVisible) StoreNative(value, static_cast<uint16_t>(value[0] != 0));
  if (const ResultCode error = SpriteApplyValue(globals, index, property, {value, expected}, false))
    return error;
  // Recorded only after the value was applied, so a refused value leaves no override behind.
  return SpriteRecordOverride(globals, index, property, kTweenSetter, {value, expected}, false);
}

ResultCode SetEventInput(SpriteGlobals& globals, const SpriteInputSlot& slot, const void* data,
                         uint32_t size) {
  if (data && size < sizeof(FourCharTag)) return ErrBadParameter;
  if (const ResultCode error = KeepInputValue(globals, kEventInput, slot.object, data, sizeof(FourCharTag))) {
    return error;
  }
  SpriteSlot* sprite = FindSlot(globals, slot.object);
  if (!sprite || !data) return ResultOK;
  const FourCharTag type = LoadNative<FourCharTag>(data);
  // An input may send the same event type over and over; only a change queues an event. A type
  // sent three times in a row is queued once, and a null in between does not reset the comparison.
  if (type == sprite->last_input_event) return ResultOK;
  sprite->last_input_event = type;
  return SpriteQueueEvent(globals, slot.object, type);
}

// A new world, sequence and description for the frames of a new description. The old ones go into
// `retired`, for the caller to keep until no sprite shows them; on failure the slot keeps them.
ResultCode RemakeVideo(SpriteGlobals& globals, size_t input, uint32_t seed, ImageDescHandle description,
                       const void* data, uint32_t size, VideoParts& retired) {
  const auto image = static_cast<int32_t>(globals.inputs[input].object);
  SpriteEraseBackgroundImage(globals, image);
  // While this is false, the first frame decoded into the new world makes SetVideoInput switch the
  // sprites over to it.
  globals.inputs[input].active = false;
  VideoParts made;
  if (NewWorldForDescription(&made.world, description, kWorldForDescriptionFlags) != ResultOK ||
      !made.world) {
    // A second attempt without the flag, before the frame is refused for lack of memory.
    if (NewWorldForDescription(&made.world, description, 0) != ResultOK || !made.world) return ErrOutOfMemory;
  }
  LockWorldPixels(made.world->pixel_map);
  if (const ResultCode error = BeginImageDecompression(
          &made.sequence, description, static_cast<const uint8_t*>(data), static_cast<int32_t>(size),
          made.world, nullptr, nullptr, nullptr, kVideoMode, nullptr, 0, kVideoAccuracy, kAnyCodec)) {
    // From here on a return releases through `made` whatever has been built, and the slot still
    // has its old parts.
    return error;
  }
  if (const ResultCode error = CreateImageDescription(made.world->pixel_map, &made.description)) return error;
  SpriteInputSlot& slot = globals.inputs[input];
  // `retired` comes in empty, so this swap empties the slot; the next one fills it and leaves
  // `made` with nothing to release.
  retired.SwapWith(slot);
  made.SwapWith(slot);
  slot.seed = seed;
  return ResultOK;
}

// Lets go of the input's world once the sprites that showed it have taken their image's own data again.
void ReleaseVideoInput(SpriteGlobals& globals, size_t input) {
  const auto image = static_cast<int32_t>(globals.inputs[input].object);
  if (globals.inputs[input].active) SpriteEraseBackgroundImage(globals, image);
  globals.inputs[input].active = false;
  // Must come before the world is released, or sprites would go on pointing at its pixels.
  SpriteSwitchImageEverywhere(globals, image);
  VideoParts released;
  released.SwapWith(globals.inputs[input]);
  // The slot has no world now, so the next frame builds one whatever its seed is, even 0.
  globals.inputs[input].seed = 0;
}

// A frame goes to the sprites only once it is decoded: a world that no frame has reached yet has nothing to
// show, so a refusal leaves the sprites their own image, and one that has shown a frame keeps it. `handed_on`
// tells that the decompression took the completion, which it calls whatever becomes of the frame.
ResultCode SetVideoInput(SpriteGlobals& globals, size_t input, uint32_t seed, ImageDescHandle description,
                         const void* data, uint32_t size, const CompletionProcRecord* completion,
                         bool& handed_on) {
  const int32_t image = static_cast<int32_t>(globals.inputs[input].object);
  if (!data) {
    if (!globals.inputs[input].active) return ResultOK;
    SpriteEraseBackgroundImage(globals, image);
    // World, sequence and seed stay. If frames resume with the same seed, the first one is decoded
    // into the same world and switches the sprites back.
    globals.inputs[input].active = false;
    return SpriteSwitchImageEverywhere(globals, image);
  }
  if (!description) return ErrBadParameter;
  // A seed of 7 after 7 reuses the world, and 8 builds another. The first frame builds one even if
  // its seed equals the slot's.
  const bool new_world = seed != globals.inputs[input].seed || !globals.inputs[input].video_world;
  VideoParts retired;  // Goes when the sprites no longer show it.
  if (new_world) {
    if (const ResultCode error = RemakeVideo(globals, input, seed, description, data, size, retired)) {
      ReleaseVideoInput(globals, input);
      return error;
    }
  }
  // Set ahead of the call so that it also holds on the error return; otherwise SpriteSetInputValue
  // would call the completion a second time.
  handed_on = true;
  if (const ResultCode error =
          DecompressImageFrame(globals.inputs[input].sequence, static_cast<const uint8_t*>(data),
                               static_cast<int32_t>(size), 0, nullptr, completion, nullptr)) {
    if (new_world) ReleaseVideoInput(globals, input);
    return error;
  }
  if (!globals.inputs[input].active) {
    globals.inputs[input].active = true;
    if (const ResultCode error = SpriteSwitchImageEverywhere(globals, image)) return error;
  }
  // Later frames land in the same world, so the sprites' image does not change and they have to be
  // told to redraw.
  for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
    if (globals.sprites[slot].image == image) MarkSpriteForRedraw(globals.sprites[slot].sprite);
  }
  return ResultOK;
}

}  // namespace

ResultCode SpriteSetInputValue(SpriteGlobals& globals, uint32_t input, uint32_t seed,
                               ImageDescHandle description, const void* data, uint32_t size,
                               const CompletionProcRecord* completion, Slot further_word1,
                               Slot further_word2) {
  if (reinterpret_cast<uintptr_t>(data) == kWithdrawnLeftAlone) return ResultOK;
  if (input == 0) return ErrAtomNotFound;
  ResultCode result = ResultOK;
  bool completes = true;
  if (input > globals.inputs.Count()) {
    // Withdrawing a value from an input that has no slot needs no work, and the table does not
    // grow for it.
    if (!data) return ResultOK;
    result = globals.inputs.Resize(input);
  }
  if (!result && globals.inputs[input - 1].type == 0) result = ReadInputType(globals, input);
  if (!result) {
    const uint32_t type = globals.inputs[input - 1].type;
    // Properties and events work from this copy; video goes by the index, because it changes the
    // slot itself.
    const SpriteInputSlot slot = globals.inputs[input - 1];
    if (PropertyOfInput(type)) {
      result = SetPropertyInput(globals, slot, data, size);
    } else if (type == kEventInput) {
      result = SetEventInput(globals, slot, data, size);
    } else if (type == kVideoInput) {
      bool handed_on = false;
      result = SetVideoInput(globals, input - 1, seed, description, data, size, completion, handed_on);
      completes = !handed_on;
    } else {
      // The call as it came, for the delegate to make of it what it can.
      return MediaHandlerSetInputValueCall(globals.delegate, input, seed, description, data, size, completion,
                                           further_word1, further_word2);
    }
  }
  // The sender is told that its data are done with even when the value was refused; the error
  // travels in the return value alone.
  if (completes && completion && *completion) (*completion)(ResultOK, kCompletedAll);
  return result;
}

void SpriteReleaseInputs(SpriteGlobals& globals) {
  // Nothing here switches sprites away from the video worlds, so SpriteClose and
  // SpriteNoteTrackReferences dispose of the sprite world first.
  for (size_t input = 0; input < globals.inputs.Count(); ++input) {
    SpriteInputSlot& slot = globals.inputs[input];
    ReleaseVideo(slot.video_world, slot.sequence, slot.world_description);
  }
  globals.inputs.Free();
  // The images must not go on naming inputs whose slots are gone.
  for (size_t image = 0; image < globals.images.Count(); ++image) globals.images[image].video_input = 0;
  // The container itself stays, emptied, ready for new values.
  if (globals.input_values) RemoveChildAtoms(globals.input_values, kRootAtom);
}

ResultCode SpriteNoteTrackReferences(SpriteGlobals& globals) {
  SpriteDisposeWorld(globals);
  SpriteReleaseInputs(globals);
  // Values that inputs held go with them.
  const Atom store = Atom::Root(globals.override_store);
  // Only the overrides filed under `kTweenSetter` go, the setter that SetPropertyInput records
  // with; those of other setters stay in the store.
  store.ForEachChild("sprt"_tag, [&](Atom sprite, uint32_t) {
    for (const auto& [type, property] : kPropertyInputs) {
      static_cast<void>(type);
      sprite.ChildWithId(property, kTweenSetter).Remove();
    }
    return ResultOK;
  });
  return ResultOK;
}

ResultCode SpriteSetInputMap(SpriteGlobals& globals, AtomContainer input_map) {
  // The new map is in place before the inputs are dropped, so the next value reads its type from
  // it.
  globals.input_map = input_map;
  return SpriteNoteTrackReferences(globals);
}

}  // namespace ferrolink::sprite
