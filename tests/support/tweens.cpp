/*
 * Makes a runner from the first atom of a temporary container, then runs it into a new block at
 * each call.
 */
#include "tests/support/tweens.h"

namespace ferrolink::test {

RunningTween::RunningTween(const StoredAtom& tween, TimeValue duration) {
  const host::UniqueAtomContainer container = NewContainer({tween});
  const AtomRef atom = host::LocateChildAtomByIndex(container.get(), kRootAtom, kAnyAtomType, 1, nullptr);
  status_ = host::CreateTweenRunner(host::Out(runner_), container.get(), atom, duration);
}

Bytes RunningTween::At(TimeValue time) {
  // The status still tells why no runner was made.
  if (!runner_) return {};
  const host::UniqueBlock<> value(host::NewMovableBlock(0));
  status_ = host::RunTween(runner_.get(), time, value.get(), nullptr, nullptr, 0);
  return ContainerBytes(value.get());
}

}  // namespace ferrolink::test
