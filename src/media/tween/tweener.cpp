/*
 * Keeps a locked copy of a data atom for a tween component past the end of its Initialize, and
 * frees it.
 */
#include "media/tween/tweener.h"

namespace ferrolink::tween {

ResultCode KeepDataAtom(Atom data, AtomContainer& copy, Atom& kept) {
  if (const ResultCode error = CopyAtomSubtree(data.container, data.ref, &copy)) return error;
  LockAtomContainer(copy);
  kept = Atom::Root(copy).Child(kTweenDataAtom);
  // When the atom is not found, the copy still exists, for DropDataAtom to free.
  return kept ? ResultOK : ErrBadParameter;
}

void DropDataAtom(AtomContainer& copy) {
  if (copy) DestroyAtomContainer(std::exchange(copy, nullptr));
}

}  // namespace ferrolink::tween
