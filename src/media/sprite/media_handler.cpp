// The sprite media handler. Its track shows sprites: images under matrices, in layers, that respond to the
// mouse and run actions, set by key frames and the override samples after them.
#include "frame/atom.h"
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/media_handlers.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"
#include "media/sprite/events.h"
#include "media/sprite/format.h"
#include "media/sprite/inputs.h"
#include "media/sprite/samples.h"
#include "media/sprite/track_calls.h"
#include "media/sprite/world.h"

namespace ferrolink::sprite {
namespace {

using namespace MediaHandlerCalls;
using namespace SpriteTrackCalls;

constexpr uint32_t kHandlerVersion = 0x0002000E;
constexpr uint32_t kCapabilities = 1227;  // Only the host knows what the bits mean.
constexpr int16_t kNameListId = -19153;
constexpr FourCharTag kActionsCharacteristic = "actn"_tag;
constexpr FourCharTag kKeyFrameCharacteristic = "keyf"_tag;
// A one-byte atom among the media's property atoms. It is read when the characteristic is asked
// for and is not part of TrackProperties.
constexpr FourCharTag kKeyFrameEditAtom = "kedt"_tag;
constexpr uint32_t kNotVisibleFlag = 2;
constexpr size_t kDescriptionFields = 3;  // At bytes 16, 20 and 24.

// The track's property atoms, children of the root.
enum TrackPropertyAtom : FourCharTag {
  kBackgroundColorAtom = 101,
  kRequestedDepthAtom = 102,
  kSampleFormatAtom = 103,
  kScaleToWorldAtom = 104,
  kHasActionsAtom = 105,
  kVisibleAtom = 106,
  kIdleFrequencyAtom = 107,
};

// The initial values are what a track has when its media lacks the atoms: visible, without
// actions, not scaled to the world. Both the handler's setup and the comparison of two media go
// through this type, so they agree on the defaults.
struct TrackProperties {
  ColorRGB16 background = {};
  uint16_t requested_depth = 0;
  uint32_t sample_format = 2;
  uint8_t scale_to_world = 0;
  uint8_t has_actions = 0;
  uint8_t visible = 1;
  uint32_t idle_frequency = 0xFFFFFFFF;

  // Compares field by field, so a field added here takes part at once and has to be filled by both
  // ReadProperties and CurrentProperties.
  bool operator==(const TrackProperties&) const = default;
};

// A property atom that is too short leaves the default.
TrackProperties ReadProperties(AtomContainer atoms) {
  TrackProperties properties;
  const Atom root = Atom::Root(atoms);
  if (const ByteSpan color = root.Child(kBackgroundColorAtom).Data(); color.size() >= sizeof(ColorRGB16)) {
    ByteReader in(color);
    // Initializers in braces are evaluated from left to right, so the three reads follow the order
    // of the bytes. Reading them as arguments in parentheses would not promise that.
    properties.background = {in.Big16(), in.Big16(), in.Big16()};
  }
  root.Child(kRequestedDepthAtom).ReadBigEndian(properties.requested_depth);
  root.Child(kSampleFormatAtom).ReadBigEndian(properties.sample_format);
  root.Child(kScaleToWorldAtom).ReadBigEndian(properties.scale_to_world);
  root.Child(kHasActionsAtom).ReadBigEndian(properties.has_actions);
  root.Child(kVisibleAtom).ReadBigEndian(properties.visible);
  root.Child(kIdleFrequencyAtom).ReadBigEndian(properties.idle_frequency);
  // Any byte but 0 sets a flag, and the track keeps only whether it is set: so flags compare as flags.
  for (uint8_t* flag : {&properties.scale_to_world, &properties.has_actions, &properties.visible}) {
    *flag = *flag != 0;
  }
  return properties;
}

TrackProperties CurrentProperties(const SpriteGlobals& globals) {
  // The values are matched by position and must stay in the order in which TrackProperties
  // declares its fields. The flags were stored as 0 or 1 by ReadTrackProperties, the same form
  // that ReadProperties gives them.
  return {globals.background_color, globals.requested_depth, globals.sample_format, globals.scale_to_world,
          globals.has_actions,      globals.visible,         globals.idle_frequency};
}

void ReadTrackProperties(SpriteGlobals& globals) {
  // This runs again whenever the property atoms change, so the container from the last reading
  // goes first; otherwise the new one would overwrite its only pointer here.
  if (globals.properties) DestroyAtomContainer(std::exchange(globals.properties, nullptr));
  // A failure does not stop the reading: atoms that are not found leave the defaults.
  ReadMediaPropertyAtoms(globals.media, &globals.properties);
  const TrackProperties properties = ReadProperties(globals.properties);
  globals.background_color = properties.background;
  globals.requested_depth = properties.requested_depth;
  globals.sample_format = properties.sample_format;
  globals.scale_to_world = properties.scale_to_world != 0;
  globals.has_actions = properties.has_actions != 0;
  globals.visible = properties.visible != 0;
  globals.idle_frequency = properties.idle_frequency;
}

ResultCode SpriteOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<SpriteGlobals>(self);
  if (!globals) return LastMemoryError();
  // Until another component is made the target, the instance is its own target.
  globals->self = globals->target = self;
  return OpenDelegate(kMediaHandlerType, kGenericMediaType, self, globals->delegate);
}

ResultCode SpriteClose(SpriteGlobals* globals) {
  // There are no globals when SpriteOpen could not allocate them, and so nothing to free.
  if (!globals) return ResultOK;
  SpriteReleaseSamples(*globals);
  ReleaseInstance(globals->delegate);
  globals->added_sprites.Free();
  globals->events.Free();
  // Sprites and their world go before the inputs, since a sprite may still show an input's video
  // world.
  SpriteDisposeSprites(*globals);
  SpriteDisposeWorld(*globals);
  SpriteReleaseInputs(*globals);
  globals->sprites.Free();
  globals->inputs.Free();
  if (globals->clip) FreeRegion(globals->clip);
  // Destroyed only now because SpriteReleaseInputs, above, still empties `input_values`.
  for (AtomContainer container :
       {globals->properties, globals->input_values, globals->override_store, globals->variables}) {
    if (container) DestroyAtomContainer(container);
  }
  ReleaseInstance(globals->decompressor);
  FreeBlock(globals->description);
  // The wired world hears of the close while its instance is still open, and only then is the
  // instance released.
  if (globals->wired_world) {
    ActionEventRecord event = {};
    event.code = kWiredClose;
    ComponentSendActionCall(globals->wired_world, 0, 0, &event, 0);
    ReleaseInstance(globals->wired_world);
  }
  // Last of all, because the fields released above live in this block.
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode SpriteInitialize(SpriteGlobals& globals, MediaInitRecord* init) {
  if (!init) return ErrBadParameter;
  MediaHandlerInitializeCall(globals.delegate, init);
  // The record's fields are copied into the globals before anything below uses them: reading the
  // properties needs `media`, and the actions flag needs `track`.
  globals.movie = init->movie;
  globals.track = init->track;
  globals.media = init->media;
  globals.width = init->width;
  globals.height = init->height;
  globals.track_matrix = init->matrix;
  globals.port = init->port;
  globals.device = init->device;
  globals.input_map = init->input_map;
  // Initialization can come more than once, and samples held from an earlier round must not
  // outlive it.
  SpriteReleaseSamples(globals);
  globals.description_index = 0;
  globals.draw_mode = {kModeDitherFlag, {}};
  MediaHandlerSetCapabilitiesCall(globals.delegate, kCapabilities, kCapabilities);
  ReadTrackProperties(globals);
  // Depends on the properties just read. The flag is only raised here; a track without actions has
  // its flag left as it was.
  if (globals.has_actions) SetTrackFlagMasked(globals.track, kTrackHasActions, kTrackHasActions);
  for (AtomContainer* container : {&globals.input_values, &globals.override_store}) {
    // A container from an earlier initialization is kept with its contents; only a missing one is
    // made.
    if (!*container) {
      if (const ResultCode error = CreateAtomContainer(container)) return error;
    }
  }
  // An empty block is enough to start with, and only a missing one is allocated.
  if (!globals.description) globals.description = NewMovableBlock(0);
  return globals.description ? ResultOK : LastMemoryError();
}

ResultCode SpriteIdleCall(SpriteGlobals& globals, TimeValue time, uint32_t flags, uint32_t* flags_out,
                          const TimeStampRecord* now) {
  return SpriteIdle(globals, time, flags, flags_out, now);
}

ResultCode SpriteReportStatus(SpriteGlobals& globals, int32_t* status) {
  // Hands out the error kept in the globals. The call itself succeeds, even with a null `status`.
  if (status) *status = globals.last_error;
  return ResultOK;
}

ResultCode SpriteGetDrawingFlags(SpriteGlobals& globals, uint32_t* flags) {
  // Adds its bit and leaves the others as they came: flags of 1 become 3 for a hidden track and
  // stay 1 for a visible one.
  if (flags && !globals.visible) *flags |= kNotVisibleFlag;
  return ResultOK;
}

ResultCode SpriteReportsCharacteristic(SpriteGlobals& globals, FourCharTag characteristic, bool* has) {
  if (!has) return ErrBadParameter;
  *has = false;
  // The answer comes straight from the properties last read, with no look at the media.
  if (characteristic == kActionsCharacteristic) *has = globals.has_actions;
  // Takes two conditions: the track has actions, and the media's key frame edit atom is not 0.
  // Without actions the atoms are not read at all.
  if (characteristic == kKeyFrameCharacteristic && globals.has_actions) {
    AtomContainer atoms = nullptr;
    if (ReadMediaPropertyAtoms(globals.media, &atoms) == ResultOK) {
      // Stays 0 if the atom is missing, which answers no.
      uint8_t edit = 0;
      Atom::Root(atoms).Child(kKeyFrameEditAtom).ReadBigEndian(edit);
      *has = edit != 0;
    }
    // Freed whether or not the reading succeeded, if a container was handed back.
    if (atoms) DestroyAtomContainer(atoms);
  }
  // A no from here is not final. The delegate is asked about the same characteristic and its
  // answer replaces the one in `has`; a yes returns without asking it.
  if (!*has) return MediaHandlerReportsCharacteristicCall(globals.delegate, characteristic, has);
  return ResultOK;
}

ResultCode SpriteReportName(SpriteGlobals& globals, uint8_t* name, uint32_t, int32_t* number) {
  return ReportMediaName(globals.self, kNameListId, name, number);
}

ResultCode SpriteNotePropertyAtomChange(SpriteGlobals& globals) {
  ReadTrackProperties(globals);
  // The world was made under the old properties, so it goes once the new ones are in place.
  SpriteDisposeWorld(globals);
  return ResultOK;
}

ResultCode SpriteCompareProperties(SpriteGlobals& globals, bool* equal, Media media) {
  if (!equal) return ErrBadParameter;
  AtomContainer atoms = nullptr;
  // The other media's atoms are read afresh, while this track's side comes from the globals. Flags
  // were reduced to 0 or 1 on both sides, so a visible byte of 1 equals one of 255. If the atoms
  // cannot be read, the defaults are compared.
  ReadMediaPropertyAtoms(media, &atoms);
  *equal = ReadProperties(atoms) == CurrentProperties(globals);
  if (atoms) DestroyAtomContainer(atoms);
  return ResultOK;
}

// Descriptions of 16 bytes or fewer have none of the fields.
ResultCode SpriteFlipSampleDescription(void*, Handle description) {
  // The selector table serves this function for both directions, since swapping the bytes of a
  // field twice gives the field back. The description is changed in place.
  FlipDescriptionFields(description, kDescriptionFields);
  return ResultOK;
}

// Declared ahead because the table and this function need each other: the table serves it, and its
// body searches the table.
bool SpriteSupportsSelector(SpriteGlobals& globals, int16_t selector);

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kRegister),
    Serve<DelegatingAssignTarget<SpriteGlobals>>(kAssignTarget),
    Serve<ComponentVersion<kHandlerVersion>>(kVersion),
    Serve<SpriteSupportsSelector>(kSupportsSelector),
    Serve<SpriteClose>(kClose),
    Serve<SpriteOpen>(kOpen),

    // Calls of media handlers that this one has no use for, and none of its delegate's.
    Refuse(0x52E, 0x533), Refuse(0x535, 0x536), Refuse(0x538, 0x539), Refuse(0x53B), Refuse(0x543),
    Refuse(0x549, 0x54A), Refuse(0x54C, 0x551), Refuse(0x557, 0x55C), Refuse(0x55E, 0x564),
    Refuse(0x567, 0x568), Refuse(0x100),

    Serve<SpriteInitialize>(kInitialize),
    Serve<SpriteIdleCall>(kIdle),
    Serve<SpriteReportStatus>(kReportStatus),
    Serve<SpriteSetDrawingPort>(kSetDrawingPort),
    Serve<SpriteResizeDisplay>(kResizeDisplay),
    Serve<SpriteAssignClip>(kAssignClip),
    Serve<SpriteAssignMatrix>(kAssignMatrix),
    Serve<SpriteGetDrawingFlags>(kGetDrawingFlags),
    Serve<SpriteAssignDrawMode>(kAssignDrawMode),
    Serve<SpriteReportsCharacteristic>(kReportsCharacteristic),
    Serve<SpriteAssignHints>(kAssignHints),
    Serve<SpriteReportName>(kReportName),
    Serve<SpriteMarkRegionStale>(kMarkRegionStale),
    Serve<SpriteSetInputValue>(kSetInputValue),
    Serve<SpriteNoteTrackReferences>(kNoteTrackReferences),
    Serve<SpriteNotePropertyAtomChange>(kNotePropertyAtomChange),
    Serve<SpriteSetInputMap>(kSetInputMap),
    Serve<SpriteCompareProperties>(kCompareProperties),
    Serve<SpriteFlipSampleDescription>(kFlipSampleDescription),
    Serve<SpriteFlipSampleDescription>(kFlipSampleDescriptionBack),
    Serve<SpriteProbeForTarget>(kProbeForTarget),
    Serve<SpriteProbeTarget>(kProbeTarget),
    Serve<SpriteGetActionsForEvent>(kGetActionsForEvent),
    Serve<SpriteAssignActionsCallback>(kAssignActionsCallback),
    Serve<SpriteResolveTarget>(kResolveTarget),
    Serve<SpriteRunQueuedEvents>(kRunQueuedEvents),
    Serve<SpriteReadPublicInfo>(kReadPublicInfo),
    Serve<SpriteWritePublicInfo>(kWritePublicInfo),
    Serve<SpriteSetFocus>(kSetFocus),
    Serve<SpriteHasFocusTargets>(kHasFocusTargets),
    Serve<SpriteNextFocus>(kNextFocus),

    Serve<SpriteSetPropertyShort>(kSetPropertyShort),
    Serve<SpriteGetPropertyShort>(kGetPropertyShort),
    Serve<SpriteProbeSpritesShort>(kProbeSpritesShort),
    Serve<SpriteGetSpriteCount>(kGetSpriteCount),
    Serve<SpriteGetImageCount>(kGetImageCount),
    Serve<SpriteDescribeImage>(kDescribeImage),
    Serve<SpriteShownSampleNumber>(kShownSampleNumber),
    Serve<SpriteReadSpriteName>(kReadSpriteName),
    Serve<SpriteReadImageName>(kReadImageName),
    Serve<SpriteSetPropertyCall>(kSetProperty),
    Serve<SpriteGetProperty>(kGetProperty),
    Serve<SpriteProbeSprites>(kProbeSprites),
    Serve<SpriteProbeSprite>(kProbeSprite),
    Serve<SpriteGetSpriteIDFromIndex>(kGetSpriteIDFromIndex),
    Serve<SpriteGetSpriteIndexFromID>(kGetSpriteIndexFromID),
    Serve<SpriteFindEventActions>(kFindEventActions),
    Serve<SpriteSetVariableCall>(kSetVariable),
    Serve<SpriteGetVariableCall>(kGetVariable),
    Serve<SpriteGetImageProperty>(kGetImageProperty),
    Serve<SpriteAddNewSprite>(kAddNewSprite),
    Serve<SpriteRemoveSprite>(kRemoveSprite),
    Serve<SpriteSetStringVariable>(kSetStringVariable),
    Serve<SpriteGetStringVariable>(kGetStringVariable));
// clang-format on

bool SpriteSupportsSelector(SpriteGlobals& globals, int16_t selector) {
  // The delegate goes along because this handler's answer covers the delegate's calls as well as
  // the table's own.
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

FERROLINK_EXPORT Slot SpriteComponentDispatch(ComponentCallBlock* call, void* storage) {
  // The member pointer tells the dispatcher where in the instance's storage the delegate is, for
  // calls that the table leaves to it.
  return Dispatch(kSelectors, call, storage, &SpriteGlobals::delegate);
}

}  // namespace ferrolink::sprite
