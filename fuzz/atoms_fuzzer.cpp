// The input is a container. It is read in place, then edited in a block at true and at forged references.
#include <cstdlib>

#include "fuzz/harness.h"
#include "tests/support/atoms.h"

namespace {

using namespace ferrolink;
using namespace ferrolink::host;

// Reads an atom container in place through every lookup and copy call, then edits a second copy of
// it step by step. Read checks that the calls agree with each other, Edit makes one random change,
// and IsSound is the common test of a container's structure. The random choices depend on nothing
// but the input, so a failing input fails again. ListAtoms supplies the references for both
// halves, and forged ones are mixed in.
constexpr size_t kMostAtomsVisited = 48;

void Require(bool holds) {
  if (!holds) std::abort();
}

// Copying from the root has to walk the whole tree, so its success serves as the test of
// structure.
bool IsSound(AtomContainer container) {
  UniqueAtomContainer copy;
  return CopyAtomSubtree(container, kRootAtom, Out(copy)) == ResultOK;
}

std::vector<AtomRef> ListAtoms(AtomContainer container) {
  std::vector<AtomRef> atoms = {kRootAtom};
  // Goes by index because the vector grows inside the loop. Parents come before their children,
  // and the limit of 48, root included, ends the walk on large input.
  for (size_t i = 0; i < atoms.size(); ++i) {
    AtomRef child = kNoAtom;
    while (atoms.size() < kMostAtomsVisited && !NextChildAtomAnyType(container, atoms[i], child, &child) &&
           child) {
      atoms.push_back(child);
    }
  }
  return atoms;
}

void Read(AtomContainer container, AtomRef atom) {
  FourCharTag type = 0;
  int32_t id = 0;
  AtomTypeAndId(container, atom, &type, &id);
  LocateChildAtomById(container, atom, type, id, nullptr);
  const int16_t count = CountChildAtoms(container, atom, kAnyAtomType);
  // Child indexes start at one, so the count itself must find the last child.
  Require(count == 0 || LocateChildAtomByIndex(container, atom, kAnyAtomType, count, nullptr) != kNoAtom);
  AtomRef next = kNoAtom;
  NextChildAtomAnyType(container, kRootAtom, atom, &next);

  uint8_t start[8];
  // An odd reference reads from offset 1 and an even one from 0.
  CopyAtomBytes(container, atom, atom & 1, sizeof start, start, nullptr);
  const UniqueBlock<> block(NewMovableBlock(0));
  CopyAtomDataToBlock(container, atom, block.get());
  Require(test::ContainerBytes(block.get()) == test::AtomData(container, atom));
  UniqueAtomContainer copy;
  CopyAtomSubtree(container, atom, Out(copy));
  Require(!copy || IsSound(copy.get()));
}

ResultCode Edit(AtomContainer container, AtomRef atom, test::Random& random) {
  // At most 8, the length of the text that case 0 copies from.
  const size_t size = random.Below(9);
  switch (random.Below(4)) {
    case 0: return ReplaceAtomData(container, atom, size, "12345678");
    case 1: return RemoveAtom(container, atom);
    case 2: return RemoveChildAtoms(container, atom);
    default:
      return InsertChildAtom(container, atom, "item"_tag, random.Below(3), random.Below(3), size, nullptr,
                             nullptr);
  }
}

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  test::Random random(input.size() + (input.empty() ? 0 : input[0]));
  // Reaches four bytes past either end, so references fall before, inside and behind the
  // container.
  const auto forged = [&] { return random.Between(-4, static_cast<int>(input.size()) + 4); };

  test::Bytes sample(input.begin(), input.end());
  uint8_t* data = sample.data();
  if (HoldsAtomContainer(data, sample.size())) {
    for (const AtomRef atom : ListAtoms(&data)) {
      Read(&data, atom);
      Read(&data, forged());
    }
  }

  const UniqueBlock<> container = BlockOf(input);
  const bool was_sound = IsSound(container.get());
  const std::vector<AtomRef> atoms = ListAtoms(container.get());  // They go stale as the edits go on.
  // Runs from the last atom listed back to the root, so deeper atoms are edited before those that
  // hold them.
  for (size_t left = atoms.size(); left > 0; --left) {
    const test::Bytes before = test::ContainerBytes(container.get());
    const ResultCode error = Edit(container.get(), random.Below(4) ? atoms[left - 1] : forged(), random);
    // A failed edit must leave every byte as it was. A successful one must keep a sound container
    // sound, but nothing is asked of one that was unsound from the start.
    Require(error ? test::ContainerBytes(container.get()) == before : !was_sound || IsSound(container.get()));
  }
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const StoredAtom box = Parent("box "_tag, 1, {Leaf("item"_tag, 1, {1, 2, 3}), Leaf("item"_tag, 2)});
  // The "note" leaf carries the bytes of a whole atom as plain data, which must not be taken for a
  // child.
  return {StoredContainer({}), StoredContainer({box}),
          StoredContainer({Parent("item"_tag, 1, {Parent("item"_tag, 2, {box}), box}),
                           Leaf("note"_tag, 1, box.bytes), Leaf("item"_tag, 3, BigEndian(kIdentityMatrix))})};
}
