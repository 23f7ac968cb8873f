/*
 * Finds the sample for a media time and the key frame beneath it, and brings the sprites into the
 * state that they describe. SpriteLoadSampleAtTime picks both numbers, has LoadKeyFrameAt make
 * images, variables and sprites when the key frame changes, then has ApplyOverrides lay later
 * samples on top. Changes pass through SetPropertyFrom to SpriteApplyValue, and each slot's
 * override_mask notes which properties a later sample or an outside setter has taken over. The
 * globals hold one key frame and one override sample at a time, and the key frame must be in place
 * first. SpriteRebuildWorld replays the same layers into a new world.
 */
#include "media/sprite/samples.h"

#include <algorithm>

#include "frame/atom.h"
#include "frame/instance.h"
#include "frame/media_handlers.h"
#include "media/sprite/events.h"
#include "media/sprite/format.h"
#include "media/sprite/images.h"
#include "media/sprite/property_values.h"
#include "media/sprite/track_calls.h"
#include "media/sprite/variables.h"
#include "media/sprite/world.h"

namespace ferrolink::sprite {
namespace {

constexpr FourCharTag kVariablesAtom = "vars"_tag;
constexpr FourCharTag kNumberVariableAtom = "flov"_tag;
constexpr FourCharTag kTextVariableAtom = "strv"_tag;
constexpr FourCharTag kInlineImageAtom = "imda"_tag;
constexpr FourCharTag kReferenceAtom = "imre"_tag;
constexpr FourCharTag kReferenceTypeAtom = "imrt"_tag;
constexpr FourCharTag kFallbackAtom = "defi"_tag;
constexpr FourCharTag kGroupAtom = "imgr"_tag;
constexpr FourCharTag kRegistrationAtom = "imrg"_tag;
constexpr FourCharTag kFrameActionsAtom = "fram"_tag;
constexpr FourCharTag kWiredWorldAtom = "Wrld"_tag;
constexpr FourCharTag kWiredType = "wire"_tag;
constexpr FourCharTag kWiredSubtype = "coco"_tag;
constexpr FourCharTag kWiredInit = "init"_tag;

// Values of sample_format: an override sample holds changes against the key frame, or against the
// sample before it. ApplyOverrides treats other values as having no override samples to apply.
constexpr uint32_t kFormatAgainstKeyFrame = 2;
constexpr uint32_t kFormatAgainstPrevious = 4;
// The second flag lets a key frame that starts exactly at the searched time be found, and not just
// an earlier one.
constexpr uint16_t kKeyFrameSearch = kNotableSyncSample | kNotableTimeItself;

// The properties in the order in which samples apply them.
constexpr uint32_t kSampleOrder[] = {kPropertyMatrix, kPropertyImage,    kPropertyVisible,
                                     kPropertyLayer,  kPropertyDrawMode, kPropertyActionHandler};

// The input types that carry a property, in the order in which a new sprite takes them.
struct InputProperty {
  uint32_t input_type;
  uint32_t property;
};
constexpr InputProperty kCreationOrder[] = {{13, kPropertyVisible},
                                            {12, kPropertyLayer},
                                            {7, kPropertyDrawMode},
                                            {11, kPropertyImage},
                                            {6, kPropertyMatrix}};

// A stored point may be the most negative 16.16 value, whose opposite is then the most positive one.
constexpr Fixed16 Opposite(Fixed16 value) { return value == INT32_MIN ? INT32_MAX : -value; }

// Sorts the records keeping equal ones in their order, merging runs of doubling width between the records
// and the buffer, which holds as many. All of the library's memory comes from the host, so the buffer is the
// caller's and not the process heap's.
template <class Record, class Less>
void StableSortWithBuffer(Record* records, Record* buffer, size_t count, Less less) {
  // With 5 records the widths are 1, 2 and 4: three passes, each followed by a swap, so the result
  // ends in the buffer and is copied back. After an even number of passes it is already in place,
  // and 0 or 1 records take no pass.
  Record* from = records;
  Record* to = buffer;
  for (size_t width = 1; width < count; width *= 2) {
    for (size_t start = 0; start < count; start += 2 * width) {
      const size_t middle = std::min(start + width, count), end = std::min(start + 2 * width, count);
      std::merge(from + start, from + middle, from + middle, from + end, to + start, less);
    }
    std::swap(from, to);
  }
  if (from != records) std::copy(from, from + count, records);
}

// The "sprt" atoms of a sample by sprite ID, for many look-ups in one pass.
class SpriteAtoms {
 public:
  // Builds the list once per object, since the destructor frees a single block. An empty container
  // or one with no sprites leaves the list empty and allocates nothing.
  ResultCode Build(AtomContainer container) {
    count_ = 0;
    if (!container) return ResultOK;
    const int16_t count = CountChildAtoms(container, kRootAtom, kSpriteAtom);
    if (count <= 0) return ResultOK;
    // The entries, then as many again for the sort to merge into.
    entries_ = static_cast<Entry*>(NewFixedBlock(2 * count * sizeof(Entry)));
    if (!entries_) return LastMemoryError();
    const ResultCode error = Atom::Root(container).ForEachChild(kSpriteAtom, [&](Atom atom, uint32_t id) {
      // The block was sized by the count, so a walk that meets more atoms than were counted must
      // not write past it.
      if (count_ < static_cast<size_t>(count)) entries_[count_++] = {id, atom.ref};
      return ResultOK;
    });
    // The sort has to be stable: atoms that share an ID keep the order of the walk, and Find's
    // lower bound then lands on the first of them.
    StableSortWithBuffer(entries_, entries_ + count, count_,
                         [](const Entry& a, const Entry& b) { return a.id < b.id; });
    container_ = container;
    return error;
  }
  SpriteAtoms() = default;
  SpriteAtoms(const SpriteAtoms&) = delete;
  SpriteAtoms& operator=(const SpriteAtoms&) = delete;
  ~SpriteAtoms() {
    if (entries_) FreeFixedBlock(entries_);
  }

  // The first of the ID, as a search by ID finds it.
  Atom Find(uint32_t id) const {
    const Entry* found = std::lower_bound(entries_, entries_ + count_, id,
                                          [](const Entry& e, uint32_t v) { return e.id < v; });
    return found != entries_ + count_ && found->id == id ? Atom{container_, found->ref} : Atom{};
  }

 private:
  struct Entry {
    uint32_t id;
    AtomRef ref;
  };
  Entry* entries_ = nullptr;
  size_t count_ = 0;
  AtomContainer container_ = nullptr;
};

// The samples' sprite atoms that a pass over all sprites reads.
struct SamplePass {
  SpriteAtoms key_frame;
  SpriteAtoms override_sample;

  ResultCode Build(SpriteGlobals& globals) {
    if (const ResultCode error = key_frame.Build(globals.KeyFrame())) return error;
    return override_sample.Build(globals.Override());
  }
};

// Gives back one side's sample and frees its unpacked container, if it has one. The fields end
// cleared, so a second call does nothing. The side's number and time are left alone: they say
// which sample is in effect, which can outlast the held data, as when the key frame serves as its
// own override.
void ReleaseHeld(SpriteGlobals& globals, bool key) {
  bool& held = key ? globals.key_held : globals.override_held;
  int32_t& number = key ? globals.key_sample_held : globals.override_sample_held;
  uint8_t*& data = key ? globals.key_data : globals.override_data;
  bool& unpacked = key ? globals.key_unpacked : globals.override_unpacked;
  if (held) MediaHandlerReleaseSampleDataCall(globals.delegate, number);
  if (unpacked) FreeFixedBlock(data);
  held = unpacked = false;
  number = 0;
  data = nullptr;
}

// A key_number of 0 means that no key frame is loaded, and makes the next SpriteLoadSampleAtTime
// load one afresh.
void ForgetKeyFrame(SpriteGlobals& globals) {
  ReleaseHeld(globals, true);
  globals.key_number = 0;
  globals.key_time = kNoTime;
}

void ForgetOverride(SpriteGlobals& globals) {
  ReleaseHeld(globals, false);
  globals.override_number = 0;
  globals.override_time = kNoTime;
}

// Gets a sample from the delegate as the key frame or the override sample: its container, unpacked when
// compressed. A missing decompressor leaves nothing in use and answers 0 with `loaded` false.
ResultCode ObtainSample(SpriteGlobals& globals, int32_t number, bool key, bool& loaded) {
  loaded = false;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  int32_t description_index = 0;
  ResultCode error =
      MediaHandlerGetSampleDataCall(globals.delegate, number, &data, &size, &description_index);
  if (error && (key ? globals.key_held : globals.override_held)) {
    ReleaseHeld(globals, key);  // It may be what stands in the way.
    error = MediaHandlerGetSampleDataCall(globals.delegate, number, &data, &size, &description_index);
  }
  // When the second fetch fails too, the former sample is already gone, so callers must also
  // forget its number on an error.
  if (error) return error;
  ReleaseHeld(globals, key);
  // Covers each early return below: the fetched sample goes back to the delegate unless `data` has
  // been cleared, which happens once the globals own it.
  const AtScopeEnd give_back([&] {
    if (data) MediaHandlerReleaseSampleDataCall(globals.delegate, number);
  });

  // The description is read again only when its index changes; consecutive samples often share
  // one.
  if (description_index != globals.description_index) {
    MediaSampleDescription(globals.media, description_index, globals.description);
    globals.description_index = description_index;
  }
  const FourCharTag compression = SampleCompression(globals.description);
  // The decompressor is kept from sample to sample and let go here when the compression type
  // changes, a change to 0 for uncompressed data included.
  if (globals.decompressor && compression != globals.decompressor_type) ReleaseInstance(globals.decompressor);
  globals.decompressor_type = compression;

  uint8_t* container = data;
  bool unpacked = false;
  if (compression != 0) {
    if (!globals.decompressor) {
      // A type that no decompressor serves leaves the sample for the next idle to try again; a lack of
      // memory is answered like any other.
      const ResultCode opened =
          OpenFirstComponentChecked(kDataDecompressorType, compression, &globals.decompressor);
      if (opened == ErrOutOfMemory) return opened;
      if (opened) return ResultOK;
    }
    if (const ResultCode unpack = UnpackAtomSample(globals.decompressor, {data, size}, container))
      return unpack;
    // The unpacked container is a block apart from the sample's own data. Both stay held, and
    // ReleaseHeld returns the one to the delegate and frees the other.
    unpacked = true;
  } else if (!HoldsAtomContainer(data, size)) {
    return ErrMalformedAtom;
  }

  (key ? globals.key_data : globals.override_data) = container;
  (key ? globals.key_unpacked : globals.override_unpacked) = unpacked;
  (key ? globals.key_held : globals.override_held) = true;
  (key ? globals.key_sample_held : globals.override_sample_held) = number;
  data = nullptr;  // Now held.
  loaded = true;
  return ResultOK;
}

bool KeyFrameHasBackground(SpriteGlobals& globals) {
  bool found = false;
  Atom::Root(globals.KeyFrame()).ForEachChild(kSpriteAtom, [&](Atom sprite, uint32_t) {
    int16_t layer = 0;
    sprite.Child(kPropertyLayer).ReadBigEndian(layer);
    if (layer == kBackgroundLayer) found = true;
    return ResultOK;
  });
  return found;
}

// Without the world, the event carries its code and zeros elsewhere. The close event is sent that
// way because the key frame from which the old world started has been given back by then.
void SendWiredEvent(SpriteGlobals& globals, FourCharTag code, bool with_world) {
  ActionEventRecord event = {};
  event.code = code;
  if (with_world) {
    event.movie = globals.movie;
    event.track = globals.track;
    event.container = globals.KeyFrame();
    event.atom = Atom::Root(globals.KeyFrame()).Child(kWiredWorldAtom).ref;
  }
  ComponentSendActionCall(globals.wired_world, 0, 0, &event, 0);
}

// A host without wired actions leaves the world out; a lack of memory is answered, so that the key frame
// is loaded again and its world started then.
ResultCode StartWiredWorld(SpriteGlobals& globals) {
  // A key frame without this atom starts nothing and leaves a world that is already open as it is.
  if (!Atom::Root(globals.KeyFrame()).Child(kWiredWorldAtom)) return ResultOK;
  if (globals.wired_world) {
    SendWiredEvent(globals, kWiredClose, false);
    ReleaseInstance(globals.wired_world);
  }
  const ResultCode error = OpenFirstComponentChecked(kWiredType, kWiredSubtype, &globals.wired_world);
  if (error) {
    globals.wired_world = nullptr;
    return error == ErrOutOfMemory ? error : ResultOK;
  }
  SendWiredEvent(globals, kWiredInit, true);
  return ResultOK;
}

ResultCode SpriteLoadOverrideSample(SpriteGlobals& globals, int32_t number, TimeValue time) {
  // The key frame needs no second copy as its own override. Its number is noted, no override data
  // is held, and look-ups fall through to the key frame.
  if (number == globals.key_number) {
    ReleaseHeld(globals, false);
    globals.override_number = globals.key_number;
    globals.override_time = time;
    return ResultOK;
  }
  bool loaded = false;
  const ResultCode error = ObtainSample(globals, number, false, loaded);
  // Forgetting the number and time keeps the next SpriteLoadSampleAtTime from taking this sample
  // as applied, so it tries again. With a missing decompressor the answer here is still ResultOK.
  if (error || !loaded) {
    ForgetOverride(globals);
    return error;
  }
  globals.override_number = number;
  globals.override_time = time;
  return ResultOK;
}

// The "sprt" atoms of one sprite in the current samples; either may be none.
struct SpriteSources {
  Atom override_sample;
  Atom key_frame;
};

struct ApplyFlags {
  // Passes over a property whose value would come from the key frame.
  bool only_from_override;
  // Takes the key frame's value only where an earlier override sample had changed the property, so
  // untouched properties are not set again.
  bool only_if_overridden;
  // Reads the outside setters' values in override_store and neither of the samples.
  bool from_store;
};

// Sets one property of a sprite from the best source: the store when asked for, else the override
// sample, else the key frame, else the default. Both key frame flags hold back a key frame value
// alone; a property that neither sample gives goes on to its default. The mask is updated last, so
// a failed setting leaves it as it was.
ResultCode SetPropertyFrom(SpriteGlobals& globals, size_t slot, uint32_t property, ApplyFlags flags,
                           const SpriteSources& sources) {
  const uint32_t id = globals.sprites[slot].id;
  const PropertyBits bits = BitsOf(property);
  enum class Source { kNone, kStore, kOverride, kKeyFrame } source = Source::kNone;
  Atom atom;
  if (flags.from_store) {
    atom = Atom::Root(globals.override_store).ChildWithId(kSpriteAtom, id).Child(property);
    if (!atom) return ResultOK;
    source = Source::kStore;
  } else if (const Atom changed = SpritePropertyAtom(sources.override_sample, property)) {
    atom = changed;
    source = Source::kOverride;
  } else if (const Atom key = SpritePropertyAtom(sources.key_frame, property)) {
    atom = key;
    source = Source::kKeyFrame;
  }
  if (source == Source::kKeyFrame) {
    if (flags.only_from_override) return ResultOK;
    // Suppose sample 2 sets layer 5 over the key frame's 3, and sample 3 gives no layer. The bit
    // from sample 2 is set, so layer 3 is put back and the bit cleared; a sample 4 without a layer
    // then returns here.
    if (flags.only_if_overridden && !(globals.sprites[slot].override_mask & bits.from_sample))
      return ResultOK;
  }
  // A value held by an outside setter stands over both samples, so theirs is not applied. The
  // from_sample bit below still follows the samples, to be right once the hold ends.
  if (!(globals.sprites[slot].override_mask & bits.held) || flags.from_store) {
    uint8_t value[sizeof(Matrix3x3)];
    const size_t size = SpritePropertySize(property);
    if (source == Source::kStore) {
      // The store keeps values in native order, so they are copied without turning bytes, and the
      // size must match exactly. A sample's atom may be longer than its value.
      if (atom.Data().size() != size) return ErrMalformedAtom;
      CopyBytes(atom.Data().data(), value, size);
    } else {
      SpriteReadStoredValue(atom, property, value);  // With no source, the default.
    }
    if (const ResultCode error = SpriteApplyValue(globals, slot, property, {value, size}, false))
      return error;
  }
  uint32_t& mask = globals.sprites[slot].override_mask;
  if (source == Source::kOverride) mask |= bits.from_sample;
  if (source == Source::kKeyFrame) mask &= ~bits.from_sample;
  if (source == Source::kStore) mask |= bits.held;  // Still held when the sprite was made again.
  return ResultOK;
}

ResultCode SetProperties(SpriteGlobals& globals, size_t slot, ApplyFlags flags, const SamplePass& pass) {
  const uint32_t id = globals.sprites[slot].id;
  const SpriteSources sources = {pass.override_sample.Find(id), pass.key_frame.Find(id)};
  for (const uint32_t property : kSampleOrder) {
    const ResultCode error = SetPropertyFrom(globals, slot, property, flags, sources);
    // A failed image or layer ends the work; a failure in another property is dropped and the next
    // one is still tried.
    if (error && (property == kPropertyImage || property == kPropertyLayer)) return error;
  }
  return ResultOK;
}

// Brings all sprites to the key frame plus the one override sample in use. With none in use, it
// puts back the key frame's values wherever an earlier override had replaced them.
ResultCode SpriteSetSingleOverride(SpriteGlobals& globals) {
  SamplePass pass;
  if (const ResultCode error = pass.Build(globals)) return error;
  for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
    if (const ResultCode error = SetProperties(globals, slot, {false, true, false}, pass)) return error;
  }
  return ResultOK;
}

// Plays a run of samples, each holding changes against the one before, so they must go in
// ascending order without a gap. Each becomes the override sample in turn and the last one stays;
// an empty run changes nothing.
ResultCode SpriteSetAllOverrides(SpriteGlobals& globals, int32_t first, int32_t last, TimeValue time) {
  for (int32_t number = first; number <= last; ++number) {
    if (const ResultCode error = SpriteLoadOverrideSample(globals, number, time)) return error;
    SamplePass pass;
    if (const ResultCode error = pass.Build(globals)) return error;
    for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
      // A sprite that this sample does not mention keeps what earlier samples of the run gave it.
      if (!pass.override_sample.Find(globals.sprites[slot].id)) continue;
      if (const ResultCode error = SetProperties(globals, slot, {true, false, false}, pass)) return error;
    }
  }
  return ResultOK;
}

// Applies the outside setters' values again after sprites have been made anew, and sets the held
// bits that the new slots lack.
ResultCode SpriteRestoreOutsideOverrides(SpriteGlobals& globals) {
  const SamplePass none;
  for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
    if (const ResultCode error = SetProperties(globals, slot, {false, false, true}, none)) return error;
  }
  return ResultOK;
}

ResultCode ApplyOverrides(SpriteGlobals& globals, int32_t number, TimeValue time, bool key_changed) {
  switch (globals.sample_format) {
    case kFormatAgainstKeyFrame:
      if (const ResultCode error = SpriteLoadOverrideSample(globals, number, time)) return error;
      return SpriteSetSingleOverride(globals);
    case kFormatAgainstPrevious: {
      const int32_t key = globals.key_number;
      // With key frame 1 and sample 3 applied, a move to 5 plays 4 and 5. A move back to 2 cannot
      // undo sample 3, so the sprites first return to the key frame and 2 is played from there.
      int32_t first = globals.override_number + 1;
      if (key_changed || globals.override_number < key) {
        first = key + 1;  // The key frame's sprites are fresh, or the last one applied lies before them.
      } else if (number <= globals.override_number) {
        if (const ResultCode error = SpriteLoadOverrideSample(globals, key, globals.key_time)) return error;
        if (const ResultCode error = SpriteSetSingleOverride(globals)) return error;
        first = key + 1;
      }
      // This is the case where the key frame itself is wanted: first is key + 1, so there is
      // nothing to play and only the number and time are noted.
      if (number < first) return SpriteLoadOverrideSample(globals, number, time);
      return SpriteSetAllOverrides(globals, first, number, time);
    }
    default:
      ReleaseHeld(globals, false);
      // The number is still noted, so that the same sample is not handled again on the next call.
      globals.override_number = number;
      globals.override_time = time;
      return ResultOK;
  }
}

ResultCode LoadImages(SpriteGlobals& globals) {
  const Atom table = Atom::Root(globals.KeyFrame()).Child(kDefaultsAtom).Child(kImagesAtom);
  const int16_t count = table ? CountChildAtoms(table.container, table.ref, kImageAtom) : 0;
  // One entry more than there are images, because image indexes start at 1 and 0 stands for no
  // image. Three images take entries 1 to 3 of 4.
  if (const ResultCode error = globals.images.Resize(std::max<int16_t>(count, 0) + 1)) return error;
  int32_t index = 0;
  return table.ForEachChild(kImageAtom, [&](Atom image, uint32_t) -> ResultCode {
    if (static_cast<size_t>(index) + 1 >= globals.images.Count()) return ResultOK;  // A damaged count.
    ++index;
    if (const Atom inline_image = image.Child(kInlineImageAtom)) {
      // An inline image that cannot be taken ends the whole load, unlike one by reference.
      if (const ResultCode error = SpriteTakeInlineImage(globals, index, inline_image.Data())) return error;
    } else if (const Atom reference = image.Child(kReferenceAtom)) {
      uint32_t type = 0;
      const Atom type_atom = image.Child(kReferenceTypeAtom);
      if (type_atom && type_atom.ReadBigEndian(type) == ResultOK) {
        SpriteLoadImageByReference(globals, index, reference.Data(), type);  // A failure leaves it empty.
      }
    }
    SpriteImage& same = globals.images[index];
    image.Child(kFallbackAtom).ReadBigEndian(same.fallback);
    image.Child(kGroupAtom).ReadBigEndian(same.group);
    // The point needs both of its 16.16 numbers, x and then y; a shorter atom counts as no point
    // and leaves the image's origin.
    if (const Atom point = image.Child(kRegistrationAtom); point.Data().size() >= sizeof(FixedXY)) {
      ByteReader in(point.Data());
      same.registration.x = static_cast<Fixed16>(in.Big32());
      same.registration.y = static_cast<Fixed16>(in.Big32());
    } else {
      same.registration = {};
    }
    return ResultOK;
  });
}

// A variable of ID 0, which no call can name, and a number too short to be one are passed over, so that the
// rest of the key frame still plays; a lack of memory is answered.
ResultCode LoadVariables(SpriteGlobals& globals) {
  const Atom variables = Atom::Root(globals.KeyFrame()).Child(kDefaultsAtom).Child(kVariablesAtom);
  // Text variables go first, so a number that has the same ID is set after the text.
  if (const ResultCode error = variables.ForEachChild(kTextVariableAtom, [&](Atom text, uint32_t id) {
        return id == 0 ? ResultOK : SpriteSetTextVariable(globals, id, text.Data());
      })) {
    return error;
  }
  return variables.ForEachChild(kNumberVariableAtom, [&](Atom number, uint32_t id) -> ResultCode {
    uint32_t bits = 0;
    if (id == 0 || number.Data().size() < sizeof bits) return ResultOK;
    number.ReadBigEndian(bits);
    // The four bytes are the bit pattern of a float and not an integer to convert: 0x3F800000
    // gives 1.0.
    return SpriteSetNumberVariable(globals, id, std::bit_cast<float>(bits));
  });
}

// The value of a property that an input holds for the sprite, or an empty span.
ByteSpan InputValue(SpriteGlobals& globals, uint32_t input_type, uint32_t id) {
  return Atom::Root(globals.input_values).ChildWithId(input_type, id).Data();
}

// Makes one sprite from its key frame atom. Five properties are gathered first, each from an
// input's held value, else from the atom, else from the defaults set here, so that the engine's
// sprite starts with its final placement, image and layer. Sets event_input, and never clears it,
// when an input holds an event for the sprite.
ResultCode SpriteCreateFromKeyFrame(SpriteGlobals& globals, size_t index, Atom atom, uint32_t id,
                                    bool& event_input) {
  SpriteSlot& slot = globals.sprites[index];
  // Clearing the slot also clears override_mask, so no bits of an earlier sprite carry over into
  // this one.
  slot = {};
  slot.id = id;
  slot.matrix = kIdentityMatrix;
  uint16_t visible = 0;
  int16_t layer = 0;
  DrawModeRecord mode = kSpriteDefaultDrawMode;
  uint16_t image = 0;
  struct Target {
    uint32_t property;
    void* value;
  };
  for (const auto& [input_type, property] : kCreationOrder) {
    void* value = property == kPropertyVisible    ? static_cast<void*>(&visible)
                  : property == kPropertyLayer    ? static_cast<void*>(&layer)
                  : property == kPropertyDrawMode ? static_cast<void*>(&mode)
                  : property == kPropertyImage    ? static_cast<void*>(&image)
                                                  : static_cast<void*>(&globals.sprites[index].matrix);
    const size_t size = SpritePropertySize(property);
    const ByteSpan held = InputValue(globals, input_type, id);
    // A held input value of any other size is ignored, and the key frame's atom is used. An
    // accepted one is recorded as an outside override as well, so that later samples do not
    // replace it; a value that the store already has for this setter is kept.
    if (held.size() == size) {
      uint8_t copy[sizeof(Matrix3x3)];
      CopyBytes(held.data(), copy, size);  // The store may move the input values.
      CopyBytes(copy, value, size);
      if (property == kPropertyVisible) visible = copy[0] != 0;
      if (const ResultCode error =
              SpriteRecordOverride(globals, index, property, kTweenSetter, {copy, size}, true)) {
        return error;
      }
    } else if (const Atom stored = SpritePropertyAtom(atom, property)) {
      uint8_t native[sizeof(Matrix3x3)];
      SpriteReadStoredValue(stored, property, native);
      CopyBytes(native, value, size);
    }
  }
  SpriteSlot& made = globals.sprites[index];
  // The index must be in the slot before the matrix is composed, since SpriteComposeMatrix finds
  // the registration point through it.
  made.image = image;
  const SpriteShownImage shown = SpriteImageShown(globals, image);
  const Matrix3x3 placement = SpriteComposeMatrix(globals, made);
  if (const ResultCode error = CreateSprite(&made.sprite, globals.world, shown.description, shown.data,
                                            &placement, visible != 0, layer)) {
    return error;
  }
  AssignSpriteProperty(made.sprite, kPropertyDrawMode, ToSlot(&mode));
  AssignSpriteProperty(made.sprite, kEngineDataSize, shown.size);
  made.image_from_video = shown.from_video;
  // An image that shows no bytes yet is set once more through SpriteSetImageIndex, now that the
  // engine's sprite exists.
  if (shown.size == 0 && image != 0) {
    if (const ResultCode error = SpriteSetImageIndex(globals, index, image, false)) return error;
  }
  SpriteSlot& done = globals.sprites[index];
  done.has_behaviours = static_cast<bool>(atom.Child(kBehavioursAtom));
  atom.Child(kPropertyActionHandler).ReadBigEndian(done.action_handler);
  if (InputValue(globals, kEventInput, id).size() == sizeof(FourCharTag)) event_input = true;
  return ResultOK;
}

// Fills the slots from the key frame. Images must come before sprites, which look up their picture
// and registration point while being made.
ResultCode CreateSprites(SpriteGlobals& globals) {
  const int16_t count = CountChildAtoms(globals.KeyFrame(), kRootAtom, kSpriteAtom);
  if (const ResultCode error = globals.sprites.Resize(std::max<int16_t>(count, 0))) return error;
  if (const ResultCode error = LoadImages(globals)) return error;
  if (const ResultCode error = LoadVariables(globals)) return error;
  SpriteNoteVideoImages(globals);

  bool event_input = false;
  size_t index = 0;
  if (const ResultCode error =
          Atom::Root(globals.KeyFrame()).ForEachChild(kSpriteAtom, [&](Atom atom, uint32_t id) -> ResultCode {
            // Atoms beyond the counted number have no slot and are passed over.
            if (index >= globals.sprites.Count()) return ResultOK;
            return SpriteCreateFromKeyFrame(globals, index++, atom, id, event_input);
          })) {
    return error;
  }
  if (!event_input) return ResultOK;
  // Events are queued in a second pass, when every sprite of the key frame exists. The flag spares
  // this walk when no input holds an event.
  for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
    const ByteSpan type = InputValue(globals, kEventInput, globals.sprites[slot].id);
    if (type.size() != sizeof(FourCharTag)) continue;
    const FourCharTag event = LoadNative<FourCharTag>(type.data());
    if (const ResultCode error = SpriteQueueEvent(globals, globals.sprites[slot].id, event)) return error;
    globals.sprites[slot].last_input_event = event;
  }
  return ResultOK;
}

// One that no longer fits is left out; one that memory kept out is answered, after the others are in.
ResultCode ReAddSprites(SpriteGlobals& globals) {
  ResultCode result = ResultOK;
  for (size_t i = 0; i < globals.added_sprites.Count(); ++i) {
    NewSpriteRecord record = globals.added_sprites[i];
    if (SpriteAddSprite(globals, record, false) == ErrOutOfMemory) result = ErrOutOfMemory;
  }
  return result;
}

// Makes `key` the current key frame and builds its sprites. On an error key_number ends at 0, so
// the next call loads it again; a missing decompressor ends the same way but answers ResultOK.
ResultCode LoadKeyFrameAt(SpriteGlobals& globals, int32_t key, TimeValue key_time) {
  // Added sprites and outside values last only until the key frame changes. SpriteRebuildWorld,
  // which stays on the same key frame, puts them back instead.
  globals.added_sprites.Free();
  RemoveChildAtoms(globals.override_store, kRootAtom);
  bool loaded = false;
  if (const ResultCode error = ObtainSample(globals, key, true, loaded); error || !loaded) {
    SpriteDisposeSprites(globals);
    ForgetKeyFrame(globals);
    return error;
  }
  // The number has to be set before the world is built, as SpriteRebuildWorld refuses to work with
  // key_number 0.
  globals.key_number = key;
  globals.key_time = key_time;
  // The old override belongs to the former key frame. With its number at 0, SpriteRebuildWorld
  // plays no overrides and leaves them to ApplyOverrides.
  ForgetOverride(globals);

  const bool background = KeyFrameHasBackground(globals);
  ResultCode error = ResultOK;
  // The world is replaced when a background sprite appears or disappears, and SpriteRebuildWorld
  // then loads the key frame itself. Otherwise the world is kept and only its sprites are
  // exchanged.
  if (background != globals.has_background) {
    globals.has_background = background;
    SpriteDisposeWorld(globals);
    error = SpriteRebuildWorld(globals);
  } else {
    if (!globals.world) {
      error = SpriteBuildWorld(globals);
    } else {
      SpriteDisposeSprites(globals);
    }
    if (!error) error = SpriteLoadKeyFrame(globals);
  }
  if (!error) error = StartWiredWorld(globals);
  if (error) {
    ForgetKeyFrame(globals);
    return error;
  }
  return ResultOK;
}

}  // namespace

// Brings the sprites to the sample at `time`. frame_actions becomes true only in a call that
// applies a sample with such an atom, so staying within one sample does not report it again.
ResultCode SpriteLoadSampleAtTime(SpriteGlobals& globals, TimeValue time, bool& frame_actions) {
  frame_actions = false;
  // Two shortcuts: the same time needs no look-up, and another time inside the same sample needs
  // no loading. Neither holds while key_number is 0.
  if (time != globals.override_time || globals.key_number == 0) {
    int32_t number = 0;
    MediaSampleAtTime(globals.media, time, &number, nullptr, nullptr);
    if (number == 0) return ErrDataOutOfRange;
    if (number != globals.override_number || globals.key_number == 0) {
      TimeValue key_time = kNoTime;
      // The negative rate searches backwards, giving the nearest key frame at or before the time.
      NextNotableTime(globals.media, kKeyFrameSearch, time, -kFixedOne, &key_time, nullptr);
      int32_t key = 0;
      MediaSampleAtTime(globals.media, key_time, &key, nullptr, nullptr);
      if (key == 0) return ErrDataOutOfRange;
      const bool key_changed = key != globals.key_number;
      if (key_changed) {
        if (const ResultCode error = LoadKeyFrameAt(globals, key, key_time)) return error;
        // Returning here matters: the last line would otherwise ask for a world without a key
        // frame and answer ErrBadParameter.
        if (globals.key_number == 0) return ResultOK;  // Its decompressor is missing.
      }
      if (const ResultCode error = ApplyOverrides(globals, number, time, key_changed)) {
        // Sprites may be left with only part of the changes, so everything is dropped and the next
        // call starts again from the key frame.
        SpriteDisposeWorld(globals);
        ForgetOverride(globals);
        ForgetKeyFrame(globals);
        return error;
      }
      const AtomContainer current = globals.Override() ? globals.Override() : globals.KeyFrame();
      frame_actions = static_cast<bool>(Atom::Root(current).Child(kFrameActionsAtom));
    }
  }
  // Reached by the shortcuts too: a world disposed of since the last call is built again from the
  // key frame.
  return globals.world ? ResultOK : SpriteRebuildWorld(globals);
}

// Makes the key frame's sprites in the current world; a failure part of the way removes those
// already made.
ResultCode SpriteLoadKeyFrame(SpriteGlobals& globals) {
  const ResultCode error = CreateSprites(globals);
  if (error) SpriteDisposeSprites(globals);
  return error;
}

// Builds the world again for the key frame and override already in effect. The order is that of
// precedence: key frame, added sprites, override samples, then outside values. A failure leaves no
// world behind.
ResultCode SpriteRebuildWorld(SpriteGlobals& globals) {
  if (globals.key_number == 0) return ErrBadParameter;
  globals.has_background = KeyFrameHasBackground(globals);
  ResultCode error = SpriteBuildWorld(globals);
  if (!error) error = SpriteLoadKeyFrame(globals);
  if (!error) error = ReAddSprites(globals);
  if (!error && globals.override_number != globals.key_number && globals.override_number != 0) {
    if (globals.sample_format == kFormatAgainstKeyFrame) {
      // Changes against the key frame need just the override sample still held, while changes
      // against the previous sample are played again from the one after the key frame.
      error = SpriteSetSingleOverride(globals);
    } else if (globals.sample_format == kFormatAgainstPrevious) {
      error = SpriteSetAllOverrides(globals, globals.key_number + 1, globals.override_number,
                                    globals.override_time);
    }
  }
  if (!error) error = SpriteRestoreOutsideOverrides(globals);
  if (error) SpriteDisposeWorld(globals);
  return error;
}

// Empties the world but keeps it. The engine's sprites go before the slots and images from which
// they were made.
void SpriteDisposeSprites(SpriteGlobals& globals) {
  if (globals.world) DestroyAllSprites(globals.world);
  globals.sprites.Free();
  SpriteFreeImages(globals);
  globals.pressed_sprite = 0;
}

void SpriteReleaseSamples(SpriteGlobals& globals) {
  ForgetOverride(globals);
  ForgetKeyFrame(globals);
}

// Moves the registration point to the origin, then applies the sprite's own matrix and, when
// scaling to the world, the track's. With the point at (10, 20) and a sprite matrix that moves by
// (100, 50), the image's corner lands at (90, 30) and the point itself at (100, 50).
Matrix3x3 SpriteComposeMatrix(const SpriteGlobals& globals, const SpriteSlot& slot) {
  Matrix3x3 matrix;
  MakeIdentityMatrix(&matrix);
  if (slot.image != 0 && slot.image < globals.images.Count()) {
    const FixedXY point = globals.images[slot.image].registration;
    TranslateMatrixBy(&matrix, Opposite(point.x), Opposite(point.y));
  }
  ConcatenateMatrix(&slot.matrix, &matrix);
  if (globals.scale_to_world) ConcatenateMatrix(&globals.track_matrix, &matrix);
  return matrix;
}

// Sets a native-order value on the slot or the engine's sprite. It touches neither override_mask
// nor the store, which are its callers' concern.
ResultCode SpriteApplyValue(SpriteGlobals& globals, size_t slot, uint32_t property, ByteSpan value,
                            bool record_image_switch) {
  if (value.size() < SpritePropertySize(property) || SpritePropertySize(property) == 0)
    return ErrBadParameter;
  SpriteSlot& sprite = globals.sprites[slot];
  switch (property) {
    case kPropertyMatrix: {
      // The slot keeps the matrix as given and the engine gets the composed one, so a new image or
      // track matrix can be composed again from the original.
      CopyBytes(value.data(), &sprite.matrix, sizeof sprite.matrix);
      const Matrix3x3 placement = SpriteComposeMatrix(globals, sprite);
      return AssignSpriteProperty(sprite.sprite, kPropertyMatrix, ToSlot(&placement));
    }
    case kPropertyVisible:
      return AssignSpriteProperty(sprite.sprite, kPropertyVisible, LoadNative<uint16_t>(value.data()) != 0);
    case kPropertyLayer:
      return AssignSpriteProperty(sprite.sprite, kPropertyLayer, LoadNative<int16_t>(value.data()));
    case kPropertyDrawMode: {
      const DrawModeRecord mode = LoadNative<DrawModeRecord>(value.data());
      return AssignSpriteProperty(sprite.sprite, kPropertyDrawMode, ToSlot(&mode));
    }
    // The handler is kept in the slot alone; the engine's sprite is not told.
    case kPropertyActionHandler: sprite.action_handler = LoadNative<uint32_t>(value.data()); return ResultOK;
    case kPropertyImage:
      return SpriteSetImageIndex(globals, slot, LoadNative<uint16_t>(value.data()), record_image_switch);
    default: return ErrBadParameter;
  }
}

// Does for a single property what SetProperties does for a slot, searching by ID directly because
// sorted lists would not pay for one look-up.
ResultCode SpriteSetSampleProperty(SpriteGlobals& globals, size_t slot, uint32_t property,
                                   bool only_from_override, bool only_if_overridden, bool from_store) {
  const uint32_t id = globals.sprites[slot].id;
  const SpriteSources sources = {Atom::Root(globals.Override()).ChildWithId(kSpriteAtom, id),
                                 Atom::Root(globals.KeyFrame()).ChildWithId(kSpriteAtom, id)};
  return SetPropertyFrom(globals, slot, property, {only_from_override, only_if_overridden, from_store},
                         sources);
}

// Stores an outside value under the sprite's ID, then the property, with the setter as the atom's
// ID, so that each setter has its own entry. It records only; showing the value is left to the
// caller. The held bit is set even when keep_existing leaves an older value in place.
ResultCode SpriteRecordOverride(SpriteGlobals& globals, size_t slot, uint32_t property, FourCharTag setter,
                                ByteSpan value, bool keep_existing) {
  const uint32_t id = globals.sprites[slot].id;
  const Atom root = Atom::Root(globals.override_store);
  Atom sprite = root.ChildWithId(kSpriteAtom, id);
  if (!sprite) {
    if (const ResultCode error = root.Insert(kSpriteAtom, id, nullptr, 0, &sprite)) return error;
  }
  if (const Atom existing = sprite.ChildWithId(property, setter)) {
    if (!keep_existing) {
      if (const ResultCode error = existing.Replace(value.data(), value.size())) return error;
    }
  } else if (const ResultCode error = sprite.Insert(property, setter, value.data(), value.size())) {
    return error;
  }
  globals.sprites[slot].override_mask |= BitsOf(property).held;
  return ResultOK;
}

// Removes the setter's entry and lifts the hold, but the sprite goes on showing the value until
// the property is next set, as SpriteSetSampleProperty can do.
ResultCode SpriteClearOverride(SpriteGlobals& globals, size_t slot, uint32_t property, FourCharTag setter) {
  const Atom held = Atom::Root(globals.override_store)
                        .ChildWithId(kSpriteAtom, globals.sprites[slot].id)
                        .ChildWithId(property, setter);
  if (const ResultCode error = held.Remove()) return error;
  globals.sprites[slot].override_mask &= ~BitsOf(property).held;
  return ResultOK;
}

}  // namespace ferrolink::sprite
