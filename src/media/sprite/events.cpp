/*
 * Finds the wired actions that a sample holds for an event, adds those that a button's behaviours
 * call for, and keeps the queue that brings events to the host's callback. Events are appended as
 * they fall due, and a run of the queue passes each to the callback, which can look up its actions
 * with the record it gets. Lookups prefer the override sample to the key frame. The sprite held
 * down, in the globals, and each slot's pressed and inside flags carry a button's state from one
 * mouse event to the next, so looking up a mouse event's actions also changes state.
 */
#include "media/sprite/events.h"
#include "media/sprite/format.h"

#include "frame/atom.h"

namespace ferrolink::sprite {
namespace {

constexpr FourCharTag kEventAtom = "evnt"_tag;
constexpr FourCharTag kImageActionsAtom = "indx"_tag;
constexpr FourCharTag kOtherActionsAtom = "othr"_tag;

constexpr FourCharTag kListEvent = "list"_tag;
constexpr FourCharTag kIdleEvent = "idle"_tag;
constexpr FourCharTag kMouseDown = "clik"_tag;
constexpr FourCharTag kMouseUp = "cend"_tag;
constexpr FourCharTag kMouseEnter = "entr"_tag;
constexpr FourCharTag kMouseExit = "exit"_tag;
constexpr FourCharTag kTrigger = "trig"_tag;
constexpr FourCharTag kKey = "key "_tag;
constexpr FourCharTag kIdleFrequencyInfo = "idfq"_tag;
// As a frequency this turns idle events off, so it is tested for before the value is used in tick
// arithmetic.
constexpr uint32_t kNoIdleEvents = 0xFFFFFFFF;

// The target names a sprite by name, ID or index.
constexpr FourCharTag kTargetName = "spna"_tag;
constexpr FourCharTag kTargetId = "spid"_tag;
constexpr FourCharTag kTargetIndex = "spin"_tag;

// Wired-action atoms that a button's behaviours are given as.
constexpr FourCharTag kParameterAtom = "parm"_tag;
constexpr uint32_t kSetImageAction = 3073;
constexpr uint32_t kSetCursorAction = 2054;
constexpr uint32_t kStatusTextAction = 6153;
// Lies between two parameter atoms: the status text's number is stored as "parm", then this, then
// "parm".
constexpr FourCharTag kStatusValueAtom = 3079;
constexpr uint32_t kStatusTextKind = 2;

// The state of a button, which picks one of each behaviour's four values.
enum ButtonState { kOutside, kInside, kInsidePressed, kOutsidePressed, kNoState };

// One behaviour's values by state, -1 for none.
struct Behaviour {
  // Indexed by ButtonState, whose first four values fit. kNoState would read past the end, so
  // event types without a state must return before the lookup.
  int32_t values[4] = {-1, -1, -1, -1};
};

// Data shorter than four 32-bit numbers counts as no behaviour and leaves all four at -1. Longer
// data is accepted and its tail ignored.
Behaviour ReadBehaviour(Atom behaviours, FourCharTag type) {
  Behaviour behaviour;
  const ByteSpan data = behaviours.Child(type).Data();
  if (data.size() < sizeof behaviour.values) return behaviour;
  ByteReader in(data);
  for (int32_t& value : behaviour.values) value = static_cast<int32_t>(in.Big32());
  return behaviour;
}

Atom SpriteAtomOf(AtomContainer sample, uint32_t id) {
  return Atom::Root(sample).ChildWithId(kSpriteAtom, id);
}

// The actions of the event in one sample for a sprite that shows the image.
Atom ActionsIn(AtomContainer sample, uint32_t handler, FourCharTag type, uint16_t image) {
  // The event's tag serves as the atom's ID here, not as its type.
  const Atom event = SpriteAtomOf(sample, handler).ChildWithId(kEventAtom, type);
  if (!event) return {};
  // The most specific actions win: those for the image shown, then those for other images, then
  // the event atom itself when it makes no such distinction.
  if (const Atom for_image = event.ChildWithId(kImageActionsAtom, image)) return for_image;
  if (const Atom other = event.Child(kOtherActionsAtom)) return other;
  return event;
}

// Takes just the two track events. A frame event is a root atom of its own type, while the list
// event is an "evnt" atom with "list" as its ID.
Atom TrackActions(SpriteGlobals& globals, FourCharTag type) {
  for (const AtomContainer sample : {globals.Override(), globals.KeyFrame()}) {
    const Atom root = Atom::Root(sample);
    const Atom found =
        type == kFrameEvent ? root.Child(kFrameEvent) : root.ChildWithId(kEventAtom, kListEvent);
    if (found) return found;
  }
  return {};
}

// Adds an action under the parent: "actn" with its "whic" code and the parameters of its kind.
ResultCode SpriteAppendAction(AtomContainer container, AtomRef parent, uint32_t code, int32_t value) {
  Atom action;
  if (const ResultCode error =
          InsertChildAtom(container, parent, kActionAtom, 0, 1, 0, nullptr, &action.ref)) {
    return error;
  }
  action.container = container;
  // Numbers in atoms are big-endian, so each value is swapped before it is stored.
  const uint32_t which = Swap32(code);
  if (const ResultCode error =
          InsertChildAtom(container, action.ref, kActionCodeAtom, 1, 1, sizeof which, &which, nullptr)) {
    return error;
  }
  switch (code) {
    case kSetImageAction: {
      // An image index is stored in 16 bits, a cursor in 32, so the two cases can't share their
      // code.
      const uint16_t image = Swap16(static_cast<uint16_t>(value));
      return InsertChildAtom(container, action.ref, kParameterAtom, 0, 1, sizeof image, &image, nullptr);
    }
    case kSetCursorAction: {
      const uint32_t cursor = Swap32(static_cast<uint32_t>(value));
      return InsertChildAtom(container, action.ref, kParameterAtom, 0, 1, sizeof cursor, &cursor, nullptr);
    }
    // The status text takes two parameters. For the value 500, the first "parm" holds a 3079 atom
    // whose own "parm" holds 500, and the second "parm" holds the kind, 2.
    default: {
      AtomRef text = kNoAtom, kind = kNoAtom;
      if (const ResultCode error =
              InsertChildAtom(container, action.ref, kParameterAtom, 0, 1, 0, nullptr, &text)) {
        return error;
      }
      if (const ResultCode error =
              InsertChildAtom(container, text, kStatusValueAtom, 1, 1, 0, nullptr, &kind)) {
        return error;
      }
      const uint32_t number = Swap32(static_cast<uint32_t>(value));
      if (const ResultCode error =
              InsertChildAtom(container, kind, kParameterAtom, 0, 1, sizeof number, &number, nullptr)) {
        return error;
      }
      const uint32_t status_kind = Swap32(kStatusTextKind);
      return InsertChildAtom(container, action.ref, kParameterAtom, 0, 2, sizeof status_kind, &status_kind,
                             nullptr);
    }
  }
}

// Moves the button of the sprite that got the event, and adds the actions of its new state.
ResultCode SpriteAddBehaviorActions(SpriteGlobals& globals, SpriteSlot& slot, uint32_t handler,
                                    FourCharTag type, AtomContainer container, AtomRef parent) {
  // The behaviours are the handler's and come from the key frame alone, while the pressed and
  // inside flags are those of the sprite that got the event.
  const Atom behaviours = SpriteAtomOf(globals.KeyFrame(), handler).Child(kBehavioursAtom);
  const Behaviour image = ReadBehaviour(behaviours, "imag"_tag);
  const Behaviour cursor = ReadBehaviour(behaviours, "crsr"_tag);
  const Behaviour status = ReadBehaviour(behaviours, "sstr"_tag);
  ButtonState state = kNoState;
  switch (type) {
    case kMouseDown:
      // The flag outlasts the pointer's leaving the sprite: after a press, an exit gives
      // kOutsidePressed and a new entry gives kInsidePressed again.
      slot.pressed = true;
      state = kInsidePressed;
      break;
    case kMouseUp:
      slot.pressed = false;
      globals.pressed_sprite = 0;
      // A release over the sprite adds no actions. The kInside values come with kTrigger, which
      // leaves both flags as they are.
      if (slot.inside) return ResultOK;
      state = kOutside;
      break;
    case kMouseEnter:
      slot.inside = true;
      state = slot.pressed ? kInsidePressed : kInside;
      break;
    case kMouseExit:
      slot.inside = false;
      state = slot.pressed ? kOutsidePressed : kOutside;
      break;
    case kTrigger: state = kInside; break;
    // Other events, such as idle ones, move no button, and returning here keeps kNoState from
    // indexing the values below.
    default: return ResultOK;
  }
  // With image values 1, 2, 3, 1, entering an unpressed button picks index 1 and so sets image 2.
  // Entering it while pressed picks index 2 and sets image 3.
  const struct {
    uint32_t code;
    int32_t value;
  } actions[] = {{kSetImageAction, image.values[state]},
                 {kSetCursorAction, cursor.values[state]},
                 {kStatusTextAction, status.values[state]}};
  for (const auto& [code, value] : actions) {
    // A value of -1 leaves that part of the button as it is in this state.
    if (value == -1) continue;
    if (const ResultCode error = SpriteAppendAction(container, parent, code, value)) return error;
  }
  return ResultOK;
}

}  // namespace

// A target of 0 stands for an event that isn't aimed at one sprite. The remaining fields of the
// record start as zero.
ResultCode SpriteQueueEvent(SpriteGlobals& globals, uint32_t target, FourCharTag type) {
  SpriteEventRecord event = {};
  event.type = type;
  event.target = target;
  return globals.events.Append(event);
}

// Success with a null container means that the event has no actions. The outputs are cleared
// before the parameters are checked, so a failed check leaves no stale values. When adding the
// button's actions fails, the container has already been handed over and the caller must still
// free it.
ResultCode SpriteFindEventActions(SpriteGlobals& globals, SpriteEventRecord* event, uint32_t sprite,
                                  AtomContainer* container, AtomRef* atom) {
  if (container) *container = nullptr;
  if (atom) *atom = kNoAtom;
  if (!event || !container || !atom) return ErrBadParameter;
  const FourCharTag type = event->type;
  Atom actions;
  SpriteSlot* slot = nullptr;
  uint32_t handler = 0;
  bool behaviours = false;
  if (type == kFrameEvent || type == kListEvent) {
    actions = TrackActions(globals, type);
  } else {
    slot = FindSlot(globals, sprite);
    if (!slot) return ResultOK;
    // A sprite can leave its events to another one. The handler then supplies the actions and
    // behaviours, but the image that selects among them is still that of the sprite that got the
    // event. If either sprite doesn't exist, there are no actions.
    handler = slot->action_handler ? slot->action_handler : sprite;
    SpriteSlot* handling = FindSlot(globals, handler);
    if (!handling) return ResultOK;
    actions = ActionsIn(globals.Override(), handler, type, slot->image);
    if (!actions) actions = ActionsIn(globals.KeyFrame(), handler, type, slot->image);
    // This runs whether or not actions were found, and before the test below: a release clears the
    // held sprite and a press makes it this one, so neither is blocked by an earlier press.
    if (type == kMouseUp) globals.pressed_sprite = 0;
    if (type == kMouseDown) globals.pressed_sprite = sprite;
    behaviours = handling->has_behaviours && type != kKey;
    // While sprite 5 is held down, a sprite 7 with behaviours gets nothing when the pointer enters
    // it: no container, and no change to its inside flag.
    if (behaviours && globals.pressed_sprite != 0 && globals.pressed_sprite != sprite) return ResultOK;
  }

  AtomContainer made = nullptr;
  if (actions) {
    // The sample's actions are copied because button actions may be added to them, which must not
    // change the sample.
    if (const ResultCode error = CopyAtomSubtree(actions.container, actions.ref, &made)) return error;
  } else if (behaviours) {
    // A button without actions of its own for the event still needs a container to hold those of
    // its behaviours.
    if (const ResultCode error = CreateAtomContainer(&made)) return error;
  } else {
    return ResultOK;
  }
  AtomRef first = kNoAtom;
  NextChildAtomAnyType(made, kRootAtom, kNoAtom, &first);
  *container = made;
  *atom = first;
  if (!behaviours) return ResultOK;
  // Button actions go under the first atom of the copy, or directly under the root when the
  // container was made empty.
  return SpriteAddBehaviorActions(globals, *slot, handler, type, made, first == kNoAtom ? kRootAtom : first);
}

ResultCode SpriteGetActionsForEvent(SpriteGlobals& globals, SpriteEventRecord* event, uint32_t sprite,
                                    AtomContainer* container, AtomRef* atom) {
  return SpriteFindEventActions(globals, event, sprite, container, atom);
}

// A null procedure switches delivery off: idle events are no longer queued, and a run discards its
// events without a call.
ResultCode SpriteAssignActionsCallback(SpriteGlobals& globals, ActionsCallbackProc procedure,
                                       Slot reference) {
  globals.actions_callback = procedure;
  globals.callback_reference = reference;
  return ResultOK;
}

ResultCode SpriteRunQueuedEvents(SpriteGlobals& globals) {
  // A callback may queue more; those wait for the next run.
  const size_t count = globals.events.Count();
  // The callback is tested on each turn because a call may remove it.
  for (size_t i = 0; i < count && globals.actions_callback; ++i) {
    // The callback gets a copy, so what it writes to the record doesn't reach the queue.
    SpriteEventRecord event = globals.events[i];
    if (event.type == kIdleEvent) {
      // One idle event goes to each sprite in turn: with sprites 3 and 8 the callback is called
      // twice, with targets 3 and 8. The count is read again each time, as a call may change the
      // list.
      for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
        event.target = globals.sprites[slot].id;
        globals.actions_callback(globals.callback_reference, globals.track, event.target, &event);
      }
    } else {
      globals.actions_callback(globals.callback_reference, globals.track, event.target, &event);
    }
  }
  // Removes as many events from the front as the run started with. If it began with two and a
  // callback queued a third, that one moves to the front and waits. The second test covers a queue
  // that has shrunk in the meantime.
  for (size_t i = 0; i < count && globals.events.Count() > 0; ++i) globals.events.Erase(0);
  return ResultOK;
}

// Tries the name, then the ID, then the index, and the first atom present decides: a name that
// matches no sprite gives 0 even if an ID follows. An ID is returned as stored, without a look at
// the sprite list.
ResultCode SpriteResolveTarget(SpriteGlobals& globals, AtomContainer container, AtomRef atom,
                               uint32_t* target) {
  if (!container || !target) return ErrBadParameter;
  *target = 0;
  const Atom parent = {container, atom};
  if (const Atom name = parent.Child(kTargetName)) {
    uint8_t wanted[kPascalTextBytes] = {};
    if (const ResultCode error = CopyAtomBytes(container, name.ref, true, sizeof wanted, wanted, nullptr)) {
      return error;
    }
    for (size_t slot = 0; slot < globals.sprites.Count(); ++slot) {
      uint8_t own[kPascalTextBytes] = {};
      // Names are compared with those in the key frame. Sprites without a name atom are passed
      // over.
      const Atom stored = SpriteAtomOf(globals.KeyFrame(), globals.sprites[slot].id).Child(kNameAtom);
      if (!stored) continue;
      if (const ResultCode error =
              CopyAtomBytes(stored.container, stored.ref, true, sizeof own, own, nullptr)) {
        return error;
      }
      if (TextDifference(wanted, own) == 0) {
        *target = globals.sprites[slot].id;
        return ResultOK;
      }
    }
    return ResultOK;
  }
  if (const Atom id = parent.Child(kTargetId)) return id.ReadBigEndian(*target);
  if (const Atom index = parent.Child(kTargetIndex)) {
    uint16_t number = 0;
    if (const ResultCode error = index.ReadBigEndian(number)) return error;
    // Indexes count from 1: of three sprites, 3 selects slot 2, while 0 and 4 leave the target at
    // 0.
    if (number >= 1 && number <= globals.sprites.Count()) *target = globals.sprites[number - 1].id;
  }
  return ResultOK;
}

ResultCode SpriteReadPublicInfo(SpriteGlobals& globals, FourCharTag tag, void* data, uint32_t* size) {
  if (tag != kIdleFrequencyInfo) return ErrUnsupportedInfoSelector;
  // The size is an input and must match exactly; it isn't updated.
  if (!data || !size || *size != sizeof globals.idle_frequency) return ErrBadParameter;
  StoreNative(data, globals.idle_frequency);
  return ResultOK;
}

// A new frequency counts from the last idle event, not from now. If the next was due at tick 160
// with frequency 60, the base is 100. At tick 120, a frequency of 30 moves it to 130, while one of
// 10 has already run out and makes it due at once.
ResultCode SpriteWritePublicInfo(SpriteGlobals& globals, FourCharTag tag, const void* data, uint32_t size) {
  if (tag != kIdleFrequencyInfo) return ErrUnsupportedInfoSelector;
  if (!data || size != sizeof globals.idle_frequency) return ErrBadParameter;
  const uint32_t frequency = LoadNative<uint32_t>(data);
  if (frequency == globals.idle_frequency) return ResultOK;
  const uint32_t base = globals.next_idle_tick ? globals.next_idle_tick - globals.idle_frequency : 0;
  const uint32_t now = CurrentTickCount();
  if (frequency != kNoIdleEvents && now - base < frequency) {
    globals.next_idle_tick = base + frequency;
  } else {
    globals.next_idle_tick = now;
  }
  globals.idle_frequency = frequency;
  return ResultOK;
}

ResultCode SpriteSetFocus(SpriteGlobals&, uint32_t, uint32_t property, uint32_t) {
  return property == 2 ? ResultOK : ErrBadParameter;
}

ResultCode SpriteHasFocusTargets(SpriteGlobals& globals, uint32_t, uint32_t property, bool* answer) {
  if (!answer || property != 1) return ErrBadParameter;
  *answer = globals.sprites.Count() > 0;
  return ResultOK;
}

// `target` is both the sprite to start from and the answer. Direction 0 goes forward and 1 back,
// without wrapping. With sprites 4, 7 and 9, forward from 7 gives 9 and forward from 9 gives 0;
// starting from 0, forward gives 4 and back gives 9. An ID that isn't in the list gives 0.
ResultCode SpriteNextFocus(SpriteGlobals& globals, uint32_t direction, uint32_t* target) {
  if (!target) return ErrBadParameter;
  const size_t count = globals.sprites.Count();
  const uint32_t from = *target;
  *target = 0;
  if (direction > 1) return ErrBadParameter;
  if (count == 0) return ResultOK;
  if (from == 0) {
    *target = globals.sprites[direction == 0 ? 0 : count - 1].id;
    return ResultOK;
  }
  for (size_t slot = 0; slot < count; ++slot) {
    if (globals.sprites[slot].id != from) continue;
    if (direction == 0 && slot + 1 < count) *target = globals.sprites[slot + 1].id;
    if (direction == 1 && slot > 0) *target = globals.sprites[slot - 1].id;
    break;
  }
  return ResultOK;
}

void SpriteNoteFrameEventHint(SpriteGlobals& globals, bool defer) {
  if (defer == globals.defer_frame_events) return;
  globals.defer_frame_events = defer;
  if (defer) return;
  // The held-back event is sent only if its override sample is still the current one. Either way
  // it is then forgotten, so it can't be sent twice.
  if (globals.deferred_frame_sample != 0 && globals.deferred_frame_sample == globals.override_number) {
    SpriteQueueEvent(globals, 0, kFrameEvent);
  }
  globals.deferred_frame_sample = 0;
}

void SpriteQueueIdleEvent(SpriteGlobals& globals) {
  if (!globals.actions_callback || globals.idle_frequency == kNoIdleEvents || globals.idle_guard) return;
  // Makes a nested call return at once instead of queuing a second event.
  globals.idle_guard = true;
  const uint32_t now = CurrentTickCount();
  // The signed difference stays right when the tick counter wraps: at tick 5, an event due at
  // 0xFFFFFFFB is 10 ticks late.
  if (static_cast<int32_t>(now - globals.next_idle_tick) >= 0) {
    SpriteQueueEvent(globals, 0, kIdleEvent);
    // Counts from now rather than from the due tick, so a long pause yields one event and not one
    // for each period missed.
    globals.next_idle_tick = now + globals.idle_frequency;
  }
  globals.idle_guard = false;
}

}  // namespace ferrolink::sprite
