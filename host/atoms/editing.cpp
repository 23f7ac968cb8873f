// The atom services that change a container. Each is one splice, after which the atoms around it get their
// new sizes; a failure changes nothing.
#include <algorithm>
#include <vector>

#include "host/atoms/stored_atoms.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

// As many as `CountChildAtoms` can answer.
constexpr int kMostChildren = INT16_MAX;

// The atoms from the root down to one of them. Walking there also proves that a reference is a true atom.
using Path = std::vector<AtomView>;

// Walks down from the root, at each level taking the first child that ends beyond the reference,
// as no other sibling can hold it. With children at 40 to 80 and 80 to 120, reference 80 passes
// the first (80 < 80 is false) and matches the second, while 90 enters the second and fails there
// if that is a leaf.
ResultCode FindPath(AtomContainer container, AtomRef reference, Path& path) {
  AtomView atom;
  if (const ResultCode error = AtomView::Open(container, kRootAtom, atom)) return error;
  // Open also accepts a container whose size cannot be told, but a splice has to resize a real
  // block.
  if (!IsMovableBlock(container)) return ErrBadParameter;
  path.push_back(atom);
  while (reference != kRootAtom && atom.Ref() != reference) {
    const bool sound = path.back().VisitChildren([&](const AtomView& child) {
      atom = child;
      return static_cast<uint32_t>(reference) < child.End();
    });
    if (!sound) return ErrMalformedAtom;
    // The reference points into the data of a leaf, or it lies before the chosen child, in the
    // parent's header.
    if (path.back().ChildCount() == 0 || reference < atom.Ref()) return ErrAtomNotFound;
    path.push_back(atom);
  }
  return ResultOK;
}

ResultCode FindPathBelowRoot(AtomContainer container, AtomRef reference, Path& path) {
  if (const ResultCode error = FindPath(container, reference, path)) return error;
  return path.size() > 1 ? ResultOK : ErrAtomNotFound;
}

// Replaces part of the content of the path's last atom, which then has `children` children.
ResultCode Splice(AtomContainer container, const Path& path, uint32_t start, uint32_t end,
                  std::initializer_list<BlockPiece> pieces, int children) {
  // From here on the views are good for their offsets alone, because the block may have moved.
  // That is why the child count comes in as an argument, read before the splice.
  if (const ResultCode error = SpliceMovableBlock(container, start, end - start, pieces)) return error;
  uint32_t new_end = start;
  for (const BlockPiece& piece : pieces) new_end += static_cast<uint32_t>(piece.size);
  // Atoms on the path start before the splice, so their starts hold and their sizes change.
  // Inserting 28 bytes at 100 makes new_end 128, and an atom from 40 to 160 gets 128 + 60 - 40 =
  // 148 instead of 120.
  for (const AtomView& atom : path) {
    StoreBig32(*container + atom.Start() + kAtomSizeAt, new_end + (atom.End() - end) - atom.Start());
  }
  StoreBig16(*container + path.back().Start() + kAtomChildCountAt, static_cast<uint16_t>(children));
  return ResultOK;
}

// Sorting lets one pass do: for 1, 2, 2, 4 the candidate goes from 1 to 2 to 3, and 4 leaves it at
// 3. IDs below 1 match nothing.
int32_t LowestFreeId(std::vector<int32_t> taken) {
  std::ranges::sort(taken);
  int32_t free_id = 1;
  for (const int32_t id : taken) free_id += id == free_id;
  return free_id;
}

}  // namespace

ResultCode CreateAtomContainer(AtomContainer* container) {
  if (!container) return ErrBadParameter;
  *container = NewClearedMovableBlock(kAtomContainerHeaderBytes + kAtomHeaderBytes);
  if (!*container) return ErrOutOfMemory;
  StoreAtomHeader(**container + kAtomContainerHeaderBytes, kRootAtomType, kRootAtomId, 0, 0);
  return ResultOK;
}

ResultCode DestroyAtomContainer(AtomContainer container) {
  if (!container) return ResultOK;
  FreeMovableBlock(container);
  return LastMemoryError();
}

// The index counts from 1 among the children of the same type, and the new atom goes before the
// one it names. Index 0, or one past the last, appends at the parent's end. References are
// offsets, so those to atoms behind the new one no longer fit.
ResultCode InsertChildAtom(AtomContainer container, AtomRef parent, FourCharTag type, int32_t id,
                           int16_t index, size_t size, const void* data, AtomRef* atom) {
  if (atom) *atom = kNoAtom;
  Path path;
  if (const ResultCode error = FindPath(container, parent, path)) return error;
  const AtomView& owner = path.back();
  const int children = owner.ChildCount();
  // A leaf that holds data cannot become a parent, since its bytes would be read as atoms.
  if (index < 0 || (children == 0 && !owner.Content().empty())) return ErrBadParameter;
  if (children >= kMostChildren) return ErrDataOutOfRange;

  uint32_t start = owner.End();
  std::vector<int32_t> taken;
  const bool sound = owner.VisitChildren([&](const AtomView& child) {
    if (child.Type() != type) return false;
    taken.push_back(child.Id());
    if (std::ssize(taken) == index) start = child.Start();
    return false;
  });
  if (!sound) return ErrMalformedAtom;
  if (id == kAnyFreeAtomId) id = LowestFreeId(taken);
  if (std::ranges::count(taken, id) > 0) return ErrDuplicateSpriteID;

  uint8_t header[kAtomHeaderBytes] = {};
  StoreAtomHeader(header, type, id, 0, size);
  const ResultCode error =
      Splice(container, path, start, start, {{header, sizeof header}, {data, size}}, children + 1);
  if (atom && !error) *atom = static_cast<AtomRef>(start);
  return error;
}

ResultCode ReplaceAtomData(AtomContainer container, AtomRef atom, size_t size, const void* data) {
  Path path;
  if (const ResultCode error = FindPathBelowRoot(container, atom, path)) return error;
  const AtomView& leaf = path.back();
  // Replacing the content of a parent would drop its children while the call promises to change
  // data.
  if (leaf.ChildCount() > 0) return ErrAtomHasChildren;
  return Splice(container, path, leaf.ContentStart(), leaf.End(), {{data, size}}, 0);
}

ResultCode RemoveAtom(AtomContainer container, AtomRef atom) {
  Path path;
  if (const ResultCode error = FindPathBelowRoot(container, atom, path)) return error;
  // A copy, because the next line destroys the element. The path then ends at the parent, whose
  // content loses these bytes.
  const AtomView removed = path.back();
  path.pop_back();
  return Splice(container, path, removed.Start(), removed.End(), {}, path.back().ChildCount() - 1);
}

ResultCode RemoveChildAtoms(AtomContainer container, AtomRef parent) {
  Path path;
  if (const ResultCode error = FindPath(container, parent, path)) return error;
  const AtomView& owner = path.back();
  // Leaves stop here, which keeps their data from being cut out as if it were children.
  if (owner.ChildCount() == 0) return ResultOK;
  return Splice(container, path, owner.ContentStart(), owner.End(), {}, 0);
}

}  // namespace ferrolink::host
