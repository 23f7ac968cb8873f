// The spin tween: a matrix that turns about the origin at an even speed.
#include "media/tween/arithmetic.h"
#include "media/tween/tweener.h"

namespace ferrolink::tween {
namespace {

struct SpinTweenGlobals {
  Fixed16 start;
  Fixed16 turns;
};

ResultCode Initialize(SpinTweenGlobals& globals, Atom, Atom data) {
  uint32_t stored[2];
  if (const ResultCode error = data.Read(stored, sizeof stored)) return error;
  globals = {static_cast<Fixed16>(Swap32(stored[0])), static_cast<Fixed16>(Swap32(stored[1]))};
  return ResultOK;
}

ResultCode ComputeTweenValue(SpinTweenGlobals& globals, TweenRecord& record) {
  // The angle is in turns: a start of 0.25 and 2 turns give 1.25 at position 0.5. The sum is wide
  // because a start and a product near the 32-bit limits would overflow together.
  const Matrix3x3 matrix =
      RotationByTurns(Wide64{globals.start} + FixedProduct(globals.turns, record.position));
  record.Send(&matrix, sizeof matrix);
  return ResultOK;
}

// Initialize allocates nothing, so there is nothing to free. With no turns, the angle is the start
// at every position.
void Reset(SpinTweenGlobals& globals) { globals.turns = 0; }

}  // namespace

FERROLINK_EXPORT Slot SpinTweenComponentDispatch(ComponentCallBlock* call, void* storage) {
  return DispatchTweener<SpinTweenGlobals>(call, storage);
}

}  // namespace ferrolink::tween
