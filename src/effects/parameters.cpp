/*
 * Turns one parameter of an effect description into a value block and, when it changes with time,
 * a runner that refreshes the block. CopyEffectDescription comes first, since EvaluateEffectTween
 * looks the parameter up in that copy; EffectParameterAt then reads the block at a frame's time.
 * The parameters of one effect share an EffectDescriptionState. Runners are made over that state's
 * containers, so callers dispose of the tweens before the state.
 */
#include "effects/parameters.h"

#include <cstring>

namespace ferrolink::effects {
namespace {

// The largest value a parameter has: a 64-bit number.
constexpr size_t kMaxValueBytes = 8;

// Stored values are big-endian; the tween value type says how a constant turns into native order.
void SwapToNative(uint8_t* value, size_t size, TweenValueType type) {
  // Works in place. A colour is up to three 16-bit parts, each swapped by itself, so the last 2
  // bytes of an 8-byte value stay as they are.
  switch (type) {
    case kTweenInt32:
    case kTweenFixed:
      if (size >= 4) StoreNative(value, LoadBig32(value));
      break;
    case kTweenColor:
      for (size_t at = 0; at + 2 <= size && at < 6; at += 2) StoreNative(value + at, LoadBig16(value + at));
      break;
    case kTweenWide:
      if (size >= 8) {
        Wide64 wide = LoadNative<Wide64>(value);
        ConvertWideValue(&wide);
        StoreNative(value, wide);
      }
      break;
    default: break;
  }
}

// A 4-byte value big-endian, anything else as it is.
void StoreEnd(uint8_t* destination, const void* value, size_t size) {
  if (size == 4) {
    StoreBig32(destination, LoadNative<uint32_t>(static_cast<const uint8_t*>(value)));
  } else {
    std::memcpy(destination, value, size);
  }
}

// A `twen` atom of the type, from start to end, in the state's own container.
ResultCode BuildTween(EffectDescriptionState& state, size_t size, TweenValueType type,
                      EffectParameterRange range, AtomRef& made) {
  // One container serves every parameter of the state, so it is made on first need and each tween
  // takes a free atom ID in it.
  if (!state.built) {
    if (const ResultCode error = CreateAtomContainer(&state.built)) return error;
  }
  if (const ResultCode error = InsertChildAtom(state.built, kRootAtom, kTweenAtom, kAnyFreeAtomId,
                                               kAfterLastAtom, 0, nullptr, &made))
    return error;
  uint8_t kind[4];
  StoreBig32(kind, type);
  if (const ResultCode error =
          InsertChildAtom(state.built, made, kTweenKindAtom, 1, kAfterLastAtom, sizeof kind, kind, nullptr))
    return error;
  // Both ends go into the `data` atom from here, since inserting may move unlocked blocks.
  uint8_t ends[2 * kMaxValueBytes];
  // For a 4-byte value the atom holds 8 bytes, the start at 0 and the end at 4: a run from 0 to
  // 0x00010000 is stored as 00 00 00 00 00 01 00 00.
  StoreEnd(ends, range.start, size);
  StoreEnd(ends + size, range.end, size);
  const ResultCode error =
      InsertChildAtom(state.built, made, kTweenDataAtom, 1, kAfterLastAtom, 2 * size, ends, nullptr);
  return error;
}

void StoreStart(EffectTweenState& tween, size_t size, EffectParameterRange range) {
  std::memcpy(*tween.value, range.start, size);
}

ResultCode MakeReady(EffectDescriptionState& state, EffectTweenState& tween, FourCharTag tag, int32_t id,
                     size_t size, TweenValueType type, EffectParameterRange range, int32_t length) {
  if (!tween.value) {
    tween.value = NewMovableBlock(size);
    if (!tween.value) return LastMemoryError();
    StoreStart(tween, size, range);
  }
  if (tween.runner) return ResultOK;

  AtomContainer description = state.description;
  const AtomRef atom = LocateChildAtomById(description, kRootAtom, tag, id, nullptr);
  if (atom == kNoAtom) {
    if (type == 0) return ResultOK;
    AtomRef made = kNoAtom;
    if (const ResultCode error = BuildTween(state, size, type, range, made)) return error;
    // A block kept from an earlier call that failed skipped the store above, so the start is
    // written here as well.
    StoreStart(tween, size, range);
    // Equal ends need no runner: the start stays as a constant and has_tween is not set.
    if (!CompareBytes(range.start, range.end, size)) return ResultOK;
    if (const ResultCode error = CreateTweenRunner(&tween.runner, state.built, made, length)) return error;
    state.has_tween = 1;
    return ResultOK;
  }
  if (CountChildAtoms(description, atom, kAnyAtomType) == 0) {
    ResultCode error = CopyAtomDataToBlock(description, atom, tween.value);
    // The copy can change the block's size, so the check follows it: a 2-byte leaf for a 4-byte
    // parameter ends here with ErrBadParameter.
    if (!error && MovableBlockSize(tween.value) != size) error = ErrBadParameter;
    if (error) {
      // The block may now have the constant's size, not the value's: the next evaluation, which may store
      // the start there, makes it anew.
      FreeMovableBlock(std::exchange(tween.value, nullptr));
      return error;
    }
    SwapToNative(*tween.value, size, type);
    return ResultOK;
  }
  // An atom with children is itself a tween, so the runner is made over the copied description,
  // not over state.built.
  if (const ResultCode error = CreateTweenRunner(&tween.runner, description, atom, length)) return error;
  state.has_tween = 1;
  return ResultOK;
}

}  // namespace

ResultCode CopyEffectDescription(EffectDescriptionState& state, const DecompressParamBlock& params) {
  if (state.description) FreeMovableBlock(std::exchange(state.description, nullptr));
  const size_t size = params.buffer_size > 0 ? static_cast<size_t>(params.buffer_size) : 0;
  return NewMovableBlockFromBytes(params.data, &state.description, size);
}

ResultCode EvaluateEffectTween(EffectDescriptionState& state, EffectTweenState& tween, FourCharTag tag,
                               int32_t id, size_t size, TweenValueType type, EffectParameterRange range,
                               int32_t effect_length) {
  // Once ready, the other arguments are ignored until DisposeEffectTween clears the flag. It is
  // set only on success, so a failed call can be repeated.
  if (tween.ready) return ResultOK;
  if (size == 0 || size > kMaxValueBytes) return ErrBadParameter;
  if (const ResultCode error = MakeReady(state, tween, tag, id, size, type, range, effect_length))
    return error;
  tween.ready = 1;
  return ResultOK;
}

ResultCode GetEffectParameterLong(const uint8_t* description, FourCharTag tag, int32_t id, int32_t* value) {
  if (!value) return ErrBadParameter;
  // A container is a pointer to a pointer, so the address of the parameter serves as one, for the
  // length of this call only.
  const AtomContainer container = const_cast<uint8_t**>(&description);
  const AtomRef atom = LocateChildAtomById(container, kRootAtom, tag, id, nullptr);
  *value = CountChildAtoms(container, atom, kTweenDataAtom);
  if (*value != 0) return ResultOK;
  uint8_t bytes[4] = {};
  // The value is written even when this fails, so a caller with a default has to put it back.
  const ResultCode error = CopyAtomBytes(container, atom, false, sizeof bytes, bytes, nullptr);
  *value = static_cast<int32_t>(LoadBig32(bytes));
  return error;
}

int CompareBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) != 0; }

void DisposeEffectTween(EffectTweenState& tween) {
  DestroyTweenRunner(std::exchange(tween.runner, nullptr));
  FreeMovableBlock(std::exchange(tween.value, nullptr));
  tween.ready = 0;
}

void DisposeEffectParameters(EffectDescriptionState& state) {
  if (state.built) DestroyAtomContainer(std::exchange(state.built, nullptr));
  state.has_tween = 0;
  FreeMovableBlock(std::exchange(state.description, nullptr));
}

int32_t EffectParameterAt(EffectTweenState& tween, const EffectFrameParams& frame) {
  // Tweens run on time since the effect began: a frame at 900 in an effect that starts at 600 runs
  // its tween at 300. A constant has no runner and gives its block's word at any time.
  Wide64 offset = frame.time;
  SubtractWideInPlace(&frame.effect_start, &offset);
  if (tween.runner) RunTween(tween.runner, static_cast<TimeValue>(offset), tween.value, nullptr, nullptr, 0);
  // A tween of another kind may have sent a value of another size, which means nothing here.
  const bool holds_word = tween.value && *tween.value && MovableBlockSize(tween.value) == sizeof(int32_t);
  return holds_word ? LoadNative<int32_t>(*tween.value) : 0;
}

void MarkStaleness(const EffectDescriptionState& state, DecompressParamBlock& params) {
  params.redraw_on_time_change = state.has_tween != 0;
  params.redraw_on_source_change = state.has_tween == 0;
}

}  // namespace ferrolink::effects
