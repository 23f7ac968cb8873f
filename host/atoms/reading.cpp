// The atom services that leave a container as it is.
#include <algorithm>

#include "host/atoms/stored_atoms.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

// Here 0 is what a failed search answered, not the root.
ResultCode OpenFound(AtomContainer container, AtomRef reference, AtomView& atom) {
  // Opening comes first, so a bad container is reported as such even when the reference is 0.
  if (const ResultCode error = AtomView::Open(container, reference, atom)) return error;
  return reference == kNoAtom ? ErrAtomNotFound : ResultOK;
}

// Gives a view into the container itself, which holds until the container moves. On failure the
// span is left alone, so callers start with an empty one.
ResultCode OpenData(AtomContainer container, AtomRef reference, std::span<const uint8_t>& data) {
  AtomView atom;
  if (const ResultCode error = OpenFound(container, reference, atom)) return error;
  if (atom.ChildCount() > 0) return ErrAtomHasChildren;
  data = atom.Content();
  return ResultOK;
}

// The defaults are the answer for a child that was not found.
struct FoundChild {
  AtomRef atom = kNoAtom;
  int32_t id = 0;
  int16_t index = 0;
};

// The first child of the type that `wanted(id, index)` accepts.
template <class Wanted>
FoundChild FindChild(AtomContainer container, AtomRef parent, FourCharTag type, Wanted wanted) {
  AtomView atom;
  FoundChild found;
  if (AtomView::Open(container, parent, atom)) return found;
  int index = 0;
  atom.VisitChildren([&](const AtomView& child) {
    // The index goes up for children of the type alone, because the test before it ends the
    // expression early. Among types a, b, a, a search for a sees indexes 1 and 2.
    if (!child.Is(type) || !wanted(child.Id(), ++index)) return false;
    found = {child.Ref(), child.Id(), static_cast<int16_t>(std::min(index, INT16_MAX))};
    return true;
  });
  return found;
}

// Keeps the container in place for a scope in which other blocks are allocated or resized while
// pointers into it are in use. It cannot be copied, as a second destructor would take away a lock
// that was not added.
class ContainerLock {
 public:
  explicit ContainerLock(AtomContainer container) : container_(container) { AddNestedLock(container_); }
  ContainerLock(const ContainerLock&) = delete;
  ContainerLock& operator=(const ContainerLock&) = delete;
  ~ContainerLock() { RemoveNestedLock(container_); }

 private:
  AtomContainer container_;
};

}  // namespace

ResultCode LockAtomContainer(AtomContainer container) {
  AtomView root;
  // The check comes before the lock, so a failed call leaves no lock to undo.
  if (const ResultCode error = AtomView::Open(container, kRootAtom, root)) return error;
  AddNestedLock(container);
  return ResultOK;
}

ResultCode UnlockAtomContainer(AtomContainer container) {
  // The lock goes first, so a container damaged in the meantime still loses it, and the result
  // then tells of the damage.
  RemoveNestedLock(container);
  AtomView root;
  return AtomView::Open(container, kRootAtom, root);
}

int16_t CountChildAtoms(AtomContainer container, AtomRef parent, FourCharTag type) {
  AtomView atom;
  if (AtomView::Open(container, parent, atom)) return 0;
  int count = 0;
  const bool sound = atom.VisitChildren([&](const AtomView& child) {
    count += child.Is(type);
    return false;
  });
  // Damage gives 0 and not a partial count. A parent can store up to 65535 children, so 40000 of
  // them are answered as 32767.
  return static_cast<int16_t>(sound ? std::min(count, INT16_MAX) : 0);
}

// Indexes start at 1, so 0 or a negative index finds nothing, and the ID is then stored as 0.
AtomRef LocateChildAtomByIndex(AtomContainer container, AtomRef parent, FourCharTag type, int16_t index,
                               int32_t* id) {
  const FoundChild found = FindChild(container, parent, type, [=](int32_t, int at) { return at == index; });
  if (id) *id = found.id;
  return found.atom;
}

AtomRef LocateChildAtomById(AtomContainer container, AtomRef parent, FourCharTag type, int32_t id,
                            int16_t* index) {
  const FoundChild found = FindChild(container, parent, type, [=](int32_t has, int) { return has == id; });
  if (index) *index = found.index;
  return found.atom;
}

// Steps from one child to the next by size. Starting with kNoAtom gives the first child, and the
// end is ResultOK with next still kNoAtom.
ResultCode NextChildAtomAnyType(AtomContainer container, AtomRef parent, AtomRef previous, AtomRef* next) {
  if (!next) return ErrBadParameter;
  *next = kNoAtom;
  AtomView atom;
  if (const ResultCode error = AtomView::Open(container, parent, atom)) return error;
  // Without this the data of a leaf would be read as an atom header.
  if (atom.ChildCount() == 0) return ResultOK;
  uint32_t start = atom.ContentStart();
  if (previous != kNoAtom) {
    const std::optional<AtomView> before = atom.Inner(previous);
    if (!before) return ErrMalformedAtom;
    start = before->End();
    if (start == atom.End()) return ResultOK;
  }
  const std::optional<AtomView> child = atom.Inner(start);
  if (!child) return ErrMalformedAtom;
  *next = child->Ref();
  return ResultOK;
}

ResultCode AtomTypeAndId(AtomContainer container, AtomRef atom, FourCharTag* type, int32_t* id) {
  AtomView found;
  const ResultCode error = OpenFound(container, atom, found);
  if (type) *type = error ? 0 : found.Type();
  if (id) *id = error ? 0 : found.Id();
  return error;
}

// The pointer leads into the block, so the caller has to keep the container from moving while
// using it, as with LockAtomContainer. On failure the size is 0 and the pointer null.
ResultCode AtomDataPointer(AtomContainer container, AtomRef atom, int32_t* size, const uint8_t** data) {
  std::span<const uint8_t> bytes;
  const ResultCode error = OpenData(container, atom, bytes);
  if (size) *size = static_cast<int32_t>(bytes.size());
  if (data) *data = bytes.data();
  return error;
}

ResultCode CopyAtomBytes(AtomContainer container, AtomRef atom, bool count_is_maximum, size_t count,
                         void* destination, int32_t* copied) {
  if (copied) *copied = 0;
  std::span<const uint8_t> bytes;
  if (const ResultCode error = OpenData(container, atom, bytes)) return error;
  // Asking for 10 bytes of a 6 byte leaf copies 6 when the count is a maximum and fails otherwise.
  // Asking for fewer than there are copies the first ones in both cases.
  if (count > bytes.size() && !count_is_maximum) return ErrMalformedAtom;
  count = std::min(count, bytes.size());
  if (!destination && count > 0) return ErrBadParameter;
  CopyBytes(bytes.data(), destination, count);
  if (copied) *copied = static_cast<int32_t>(count);
  return ResultOK;
}

ResultCode CopyAtomDataToBlock(AtomContainer container, AtomRef atom, AnyHandle block) {
  const Handle destination = block;
  std::span<const uint8_t> bytes;
  if (const ResultCode error = OpenData(container, atom, bytes)) return error;
  // Resizing the container itself would destroy the bytes about to be copied.
  if (destination == container) return ErrBadParameter;
  // The span points into the container, and resizing the destination may move other blocks.
  const ContainerLock lock(container);
  ReallocateMovableBlock(destination, bytes.size());
  if (const ResultCode error = LastMemoryError()) return error;
  CopyBytes(bytes.data(), *destination, bytes.size());
  return ResultOK;
}

ResultCode CopyAtomSubtree(AtomContainer container, AtomRef atom, AtomContainer* copy) {
  if (!copy) return ErrBadParameter;
  *copy = nullptr;
  AtomView top;
  if (const ResultCode error = AtomView::Open(container, atom, top)) return error;
  // Opening checks one atom's extent, so the levels below are checked here before they are copied
  // into a container of their own.
  if (!top.IsSound()) return ErrMalformedAtom;

  const bool is_root = atom == kRootAtom;
  // For the root its children are taken and its count kept. Any other atom is copied with its
  // header and becomes the one child of the new root.
  const std::span<const uint8_t> children = is_root ? top.Content() : top.Whole();
  const ContainerLock lock(container);
  *copy = NewClearedMovableBlock(kAtomContainerHeaderBytes + kAtomHeaderBytes + children.size());
  if (!*copy) return ErrOutOfMemory;
  uint8_t* root = **copy + kAtomContainerHeaderBytes;
  StoreAtomHeader(root, kRootAtomType, kRootAtomId, is_root ? top.ChildCount() : 1, children.size());
  CopyBytes(children.data(), root + kAtomHeaderBytes, children.size());
  return ResultOK;
}

}  // namespace ferrolink::host
