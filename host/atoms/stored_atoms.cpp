#include "host/atoms/stored_atoms.h"

#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

// Every offset must make an `AtomRef`.
constexpr size_t kLargestContainer = INT32_MAX;

}  // namespace

ResultCode AtomView::Open(AtomContainer container, AtomRef reference, AtomView& atom) {
  if (!container || !*container) return ErrBadParameter;
  const uint8_t* data = *container;
  if (!HoldsAtomContainer(data, SizeIfMovableBlock(container).value_or(kLargestContainer))) {
    return ErrMalformedAtom;
  }
  constexpr uint32_t kRootAt = kAtomContainerHeaderBytes;
  const AtomView root(data, kRootAt, kRootAt + LoadBig32(data + kRootAt + kAtomSizeAt));
  if ((root.ChildCount() == 0) != root.Content().empty()) return ErrMalformedAtom;  // A root holds no data.

  const std::optional<AtomView> found = reference == kRootAtom ? root : root.Inner(reference);
  if (!found) return ErrMalformedAtom;
  atom = *found;
  return ResultOK;
}

// Atoms are stored parents first, so one pass meets each after its parent has vouched for its extent.
bool AtomView::IsSound() const {
  for (uint32_t start = start_; start < end_;) {
    const AtomView atom(container_, start, start + LoadBig32(container_ + start + kAtomSizeAt));
    if (!atom.VisitChildren([](const AtomView&) { return false; })) return false;
    start = atom.ChildCount() > 0 ? atom.ContentStart() : atom.End();
  }
  return true;
}

}  // namespace ferrolink::host
