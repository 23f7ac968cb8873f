// The shell that the tween components share. A component is a record, `Globals`, with these functions,
//
//   ResultCode Initialize(Globals&, Atom tween, Atom data);  // Their container is locked.
//   ResultCode ComputeTweenValue(Globals&, TweenRecord&);
//   void Reset(Globals&);                                    // Frees what Initialize made.
//
// and, if it has more to do there, `Open(Globals&, ComponentInstance)` and `Close(Globals&)`. The record is
// a movable block, which stays locked for the length of each call.
#pragma once

#include "frame/atom.h"
#include "frame/guards.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::tween {
namespace detail {

template <class Globals>
ResultCode TweenerOpen(void*, ComponentInstance self) {
  Globals** storage = HandleOf<Globals>(NewClearedMovableBlock(sizeof(Globals)));
  if (!storage) return LastMemoryError();
  SetInstanceStorage(self, storage);
  if constexpr (requires { Open(**storage, self); }) {
    const BlockLock lock(storage);
    return Open(**storage, self);
  }
  return ResultOK;
}

template <class Globals>
ResultCode TweenerReset(Globals** storage) {
  const BlockLock lock(storage);
  Reset(**storage);
  return ResultOK;
}

template <class Globals>
ResultCode TweenerClose(Globals** storage) {
  if (!storage) return ResultOK;
  LockMovableBlock(storage);
  if constexpr (requires { Close(**storage); }) Close(**storage);
  Reset(**storage);
  FreeMovableBlock(storage);
  return ResultOK;
}

// What an earlier Initialize made goes first, and one that fails leaves nothing behind.
template <class Globals>
ResultCode TweenerInitialize(Globals** storage, AtomContainer container, AtomRef tween, AtomRef data) {
  const BlockLock lock(storage);
  Reset(**storage);
  // To the atom services a missing atom would be the root, and with it this very tween once more.
  if (data == kNoAtom) return ErrBadParameter;
  if (const ResultCode error = LockAtomContainer(container)) return error;
  const ResultCode error = Initialize(**storage, Atom{container, tween}, Atom{container, data});
  UnlockAtomContainer(container);
  if (error) Reset(**storage);
  return error;
}

template <class Globals>
ResultCode TweenerComputeTweenValue(Globals** storage, TweenRecord* record) {
  if (!record || !record->procedure) return ErrBadParameter;
  const BlockLock lock(storage);
  return ComputeTweenValue(**storage, *record);
}

template <class Globals>
bool TweenerSupportsSelector(void*, int16_t selector);

// clang-format off
template <class Globals>
constexpr auto kTweenerSelectors = MakeSelectorTable(
    Serve<ComponentVersion1000B>(kVersion),
    Serve<TweenerSupportsSelector<Globals>>(kSupportsSelector),
    Serve<TweenerClose<Globals>>(kClose),
    Serve<TweenerOpen<Globals>>(kOpen),
    Serve<TweenerInitialize<Globals>>(TweenerCalls::kInitialize),
    Serve<TweenerComputeTweenValue<Globals>>(TweenerCalls::kComputeTweenValue),
    Serve<TweenerReset<Globals>>(TweenerCalls::kReset));
// clang-format on

template <class Globals>
bool TweenerSupportsSelector(void*, int16_t selector) {
  return Supports(kTweenerSelectors<Globals>, selector);
}

}  // namespace detail

// The body of a tween component's entry function.
template <class Globals>
Slot DispatchTweener(ComponentCallBlock* call, void* storage) {
  return Dispatch(detail::kTweenerSelectors<Globals>, call, storage);
}

// Copies a tween's data atom into a locked container that the component owns, and finds it there.
ResultCode KeepDataAtom(Atom data, AtomContainer& copy, Atom& kept);
void DropDataAtom(AtomContainer& copy);

}  // namespace ferrolink::tween
