/*
 * Links a tween track to the inputs it feeds and moves values across. `FindOutputs` searches the
 * input maps of the other tracks and fills a movable array in the globals; `BuildRunners` then
 * gives its entries runners for the loaded sample, and `SendValues` runs them, with
 * `TweenSendValue` passing the results to the target handlers. Runners depend on the sample, so
 * they are destroyed before it is replaced, while the array can outlast many samples.
 * `WithdrawValues` relies on the `holds_value` marks in that array, so it has to run before the
 * array is freed.
 */
#include "media/tween/outputs.h"

#include <algorithm>

#include "frame/atom.h"
#include "frame/component_calls.h"
#include "frame/guards.h"

namespace ferrolink::tween {
namespace {

constexpr uint32_t kDefaultTweenId = 1;

// Stops at the first failure that `visit` answers, if it answers anything.
template <class Visit>
ResultCode ForEachOutput(TweenGlobals& globals, Visit visit) {
  if (!globals.outputs) return ResultOK;
  // A visit calls into other components, which may move memory, and the reference it holds points
  // into this block. For the same reason a visit must not add outputs or free them.
  const BlockLock lock(globals.outputs);
  for (TweenOutput& output : std::span(*globals.outputs, globals.output_count)) {
    if constexpr (std::is_void_v<decltype(visit(output))>) {
      visit(output);
    } else if (const ResultCode error = visit(output)) {
      return error;
    }
  }
  return ResultOK;
}

// ---- Finding

ResultCode AddOutput(TweenGlobals& globals, ComponentInstance target, int32_t input, Atom tween_id) {
  // The members left out start as zero: no runner, and no value held by the target.
  TweenOutput output = {target, input, kDefaultTweenId};
  // The result is ignored, so that an input without a tween ID keeps the default of 1.
  tween_id.ReadBigEndian(output.tween_id);
  if (!globals.outputs) globals.outputs = HandleOf<TweenOutput>(NewMovableBlock(0));
  if (!globals.outputs) return LastMemoryError();
  if (const ResultCode error = AppendBytesToMovableBlock(&output, globals.outputs, sizeof output))
    return error;
  // Raised after the append has succeeded, so that the count never exceeds the entries in the
  // block.
  ++globals.output_count;
  return ResultOK;
}

// A reference without an input of its own feeds all the inputs with negative IDs that name a tween.
ResultCode AddOutputsOfReference(TweenGlobals& globals, ComponentInstance target, Atom map,
                                 int32_t reference) {
  if (const Atom input = map.ChildWithId(kInputAtom, reference)) {
    return AddOutput(globals, target, reference, input.ChildWithId(kInputTweenAtom, 1));
  }
  return map.ForEachChild(kInputAtom, [&](Atom input, uint32_t id) {
    // IDs are stored unsigned but compared as signed: 0xFFFFFFFF is input -1 and is taken, while 3
    // belongs to a reference and is passed over.
    const auto index = static_cast<int32_t>(id);
    const Atom tween_id = input.ChildWithId(kInputTweenAtom, 1);
    return index < 0 && tween_id ? AddOutput(globals, target, index, tween_id) : ResultOK;
  });
}

ResultCode AddOutputsOfTrack(TweenGlobals& globals, Track track) {
  const Media media = TrackMedia(track);
  const ComponentInstance target = media ? MediaHandlerInstance(media) : nullptr;
  if (!target) return ResultOK;

  AtomContainer map = nullptr;
  ResultCode error = ResultOK;
  const int32_t references = CountTrackReferences(track, kInputSourceReference);
  for (int32_t reference = 1; reference <= references && !error; ++reference) {
    // The number of the reference doubles as the ID of the input. If this track is the second
    // source of the other, its values go to input 2. A track that is referred to twice is handled
    // twice.
    if (TrackReferenceAt(track, kInputSourceReference, reference) != globals.track) continue;
    // Fetched at the first matching reference and reused for later ones, so tracks that do not
    // refer to this one cost no map.
    if (!map) error = MediaInputMap(media, &map);
    if (!error) error = AddOutputsOfReference(globals, target, Atom::Root(map), reference);
  }
  // Reached after a failure too. The outputs keep numbers copied from the map and no atoms of it,
  // so it can go now.
  if (map) DestroyAtomContainer(map);
  return error;
}

// ---- Runners

// A tween with a sequence entry lasts as long as the child that the entry names.
ResultCode ReadDuration(Atom tween, TimeValue& duration) {
  if (const Atom sequence = tween.Child(kTweenSequenceAtom)) {
    TweenSequenceEntry entry = {};
    if (const ResultCode error = sequence.Read(&entry, sizeof entry)) return error;
    // From here on `tween` is the child, so the duration is read from it and not from the outer
    // tween. The entry is raw big-endian data, hence the swap.
    tween = tween.ChildWithId(kTweenAtom, Swap32(entry.tween_id));
    if (!tween) return ErrBadParameter;
  }
  // The caller's duration, that of the sample, is the default for a tween that stores none.
  auto stored = static_cast<uint32_t>(duration);
  const ResultCode error = tween.Child(kTweenDurationAtom).ReadBigEndian(stored);
  // A stored 0x80000000 would turn negative as a `TimeValue`; it becomes 2147483647 instead.
  duration = static_cast<TimeValue>(std::min<uint32_t>(stored, INT32_MAX));
  return error;
}

// ---- Sending

// The reference that the host's runner hands back with each value.
struct TweenValueRecord {
  // Lives on the stack of `SendValues` for the length of one `RunTween` call.
  ComponentInstance target;
  int32_t input;
  bool sent;
};

ResultCode TweenSendValue(Slot reference, const void* value, uint32_t size, uint32_t seed,
                          ImageDescHandle description, const CompletionProcRecord* completion, Slot extra1,
                          Slot extra2) {
  TweenValueRecord& to = FromSlot<TweenValueRecord&>(reference);
  // Set before the target is called, so a target that answers with an error is also counted as
  // holding a value and is told later to drop it.
  to.sent = true;
  return MediaHandlerSetInputValueCall(to.target, to.input, seed, description, value, size, completion,
                                       extra1, extra2);
}

}  // namespace

ResultCode FindOutputs(TweenGlobals& globals) {
  // The `holds_value` marks are lost here. Targets that should return to their own values need
  // `WithdrawValues` first.
  FreeOutputs(globals);
  const int32_t tracks = CountMovieTracks(globals.movie);
  for (int32_t index = 1; index <= tracks; ++index) {
    const Track track = MovieTrackAt(globals.movie, index);
    if (track == globals.track) continue;
    if (const ResultCode error = AddOutputsOfTrack(globals, track)) return error;
  }
  return ResultOK;
}

void FreeOutputs(TweenGlobals& globals) {
  // The runners are reachable only through the block, so they go before it.
  DestroyRunners(globals);
  FreeBlock(globals.outputs);
  globals.output_count = 0;
}

// Expects outputs without runners: an old one would be overwritten, or kept where the new sample
// has no such tween. Call `DestroyRunners` first.
ResultCode BuildRunners(TweenGlobals& globals) {
  return ForEachOutput(globals, [&](TweenOutput& output) {
    const Atom tween = Atom::Root(globals.Sample()).ChildWithId(kTweenAtom, output.tween_id);
    if (!tween) return ResultOK;
    TimeValue duration = globals.sample_duration;
    if (const ResultCode error = ReadDuration(tween, duration)) return error;
    const ResultCode error = CreateTweenRunner(&output.runner, tween.container, tween.ref, duration);
    // Later calls test this pointer alone to tell whether an output can run.
    if (error) output.runner = nullptr;
    return error == ErrOutOfMemory ? error : ResultOK;
  });
}

void DestroyRunners(TweenGlobals& globals) {
  ForEachOutput(globals, [](TweenOutput& output) {
    if (output.runner) DestroyTweenRunner(std::exchange(output.runner, nullptr));
  });
}

ResultCode SendValues(TweenGlobals& globals, TimeValue offset) {
  ResultCode result = ResultOK;
  // The runners were made from atoms of this container, so it stays in place while they compute.
  LockAtomContainer(globals.Sample());
  ForEachOutput(globals, [offset, &result](TweenOutput& output) {
    if (!output.runner) return;
    TweenValueRecord record = {output.target, output.input};
    // A target that refuses a value only misses it; a lack of memory is for the caller to hear of.
    if (RunTween(output.runner, offset, nullptr, nullptr, TweenSendValue, ToSlot(&record)) ==
        ErrOutOfMemory) {
      result = ErrOutOfMemory;
    }
    // Adds to the mark without clearing it: if nothing is sent this time, the target still has the
    // value from before.
    output.holds_value |= record.sent;
  });
  UnlockAtomContainer(globals.Sample());
  return result;
}

void WithdrawValues(TweenGlobals& globals) {
  ForEachOutput(globals, [](TweenOutput& output) {
    // Clears the mark while testing it, so a second call sends nothing.
    if (!std::exchange(output.holds_value, false)) return;
    MediaHandlerSetInputValueCall(output.target, output.input, kTweenValueSeed, nullptr, nullptr, 0, nullptr,
                                  0, 0);
  });
}

}  // namespace ferrolink::tween
