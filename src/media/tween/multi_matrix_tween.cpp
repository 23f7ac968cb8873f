// The multi-matrix tween: the product of the matrices of other tweens. The host bounds how far they nest.
#include "media/tween/tweener.h"

namespace ferrolink::tween {
namespace {

struct MultiMatrixTweenGlobals {
  AtomContainer container;
  int16_t count;
  TweenRunner* runners;  // Each lasts 1.0, so that a position is its time.
  Handle value;
};

ResultCode Initialize(MultiMatrixTweenGlobals& globals, Atom, Atom data) {
  Atom parts;
  if (const ResultCode error = KeepDataAtom(data, globals.container, parts)) return error;
  const int16_t count = CountChildAtoms(parts.container, parts.ref, kTweenAtom);
  globals.runners = static_cast<TweenRunner*>(NewClearedFixedBlock(count * sizeof(TweenRunner)));
  globals.value = NewMovableBlock(0);
  if (!globals.runners || !globals.value) return ErrOutOfMemory;

  return parts.ForEachChild(kTweenAtom, [&](Atom part, uint32_t) {
    if (globals.count == count) return ErrBadParameter;  // There are more than a count can say.
    return CreateTweenRunner(&globals.runners[globals.count++], part.container, part.ref, kFixedOne);
  });
}

ResultCode ComputeTweenValue(MultiMatrixTweenGlobals& globals, TweenRecord& record) {
  Matrix3x3 product = kIdentityMatrix;
  for (const TweenRunner runner : std::span(globals.runners, globals.count)) {
    // A part that fails gives no matrix, and like one that gives another kind of value it is left out. Only
    // running out of memory is answered: a product without the part would pass for the whole.
    int32_t size = 0;
    const ResultCode error = RunTween(runner, record.position, globals.value, &size, nullptr, 0);
    if (error == ErrOutOfMemory) return error;
    if (error || size != sizeof(Matrix3x3)) continue;
    const auto factor = LoadNative<Matrix3x3>(*globals.value);
    ConcatenateMatrix(&factor, &product);
  }
  record.Send(&product, sizeof product);
  return ResultOK;
}

void Reset(MultiMatrixTweenGlobals& globals) {
  for (const TweenRunner runner : std::span(globals.runners, globals.count)) DestroyTweenRunner(runner);
  FreeFixedBlock(globals.runners);
  FreeBlock(globals.value);
  DropDataAtom(globals.container);
  globals = {};
}

}  // namespace

FERROLINK_EXPORT Slot MultiMatrixTweenComponentDispatch(ComponentCallBlock* call, void* storage) {
  return DispatchTweener<MultiMatrixTweenGlobals>(call, storage);
}

}  // namespace ferrolink::tween
