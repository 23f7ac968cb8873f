/*
 * Checks the atom services against trees laid out as bytes. Parent, Leaf and StoredContainer build
 * an expected tree, a test reads or edits a container through the services, and ContainerBytes is
 * then compared with it, so that sizes, child counts and order are checked together. An atom
 * reference is a byte offset here, so an edit can shift the atoms stored after it, and the tests
 * edit in an order that keeps the references they hold good.
 */
#include "tests/support/atoms.h"

#include <gmock/gmock.h>

#include "host/memory/memory.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

using test::AtomData, test::Bytes, test::ContainerBytes, test::FindAtom;
using testing::Each, testing::ElementsAre;

constexpr FourCharTag kBox = "box "_tag, kItem = "item"_tag, kNote = "note"_tag;

// Item 7 stands before item 2 so that index and id differ: index 2 among the items is id 2, though
// it is the third child. The note may share id 7 because ids are separate for each type. With its
// header the box takes 20 + 23 + 20 + 21 = 84 bytes.
StoredAtom Box() { return Parent(kBox, 1, {Leaf(kItem, 7, {1, 2, 3}), Leaf(kNote, 7), Leaf(kItem, 2, {4})}); }
std::vector<StoredAtom> Scene() { return {Box(), Leaf(kNote, 1, {9})}; }

TEST(Atoms, TheStoredForm) {
  test::ByteWriter stored;
  // A size takes in its own 20-byte header and all that lies below it: 22 for the item with two
  // data bytes, 20 + 22 = 42 for the box, and 20 + 42 = 62 for the root, which starts after 12
  // zero bytes.
  stored.Zeros(12).Big32(62).Tag("yorv"_tag).Big32(1).Big16(0).Big16(1).Big32(0);
  stored.Big32(42).Tag(kBox).Big32(5).Big16(0).Big16(1).Big32(0);
  stored.Big32(22).Tag(kItem).Big32(6).Zeros(8).Add({0xFF, 0xFE});
  EXPECT_EQ(StoredContainer({Parent(kBox, 5, {Leaf(kItem, 6, BigEndian16({-2}))})}), stored.Get());
}

TEST(Atoms, ReadsASampleInPlace) {
  Bytes sample = StoredContainer(Scene());
  uint8_t* data = sample.data();
  // The address of a plain pointer, not a block from the host: it can be locked and read, but
  // RemoveAtom below refuses it.
  const AtomContainer container = &data;
  const StrictMemory strict;
  ASSERT_EQ(LockAtomContainer(container), ResultOK);

  const AtomRef box = FindAtom(container, {{kBox}});
  EXPECT_EQ(CountChildAtoms(container, box, kItem), 2);
  EXPECT_EQ(CountChildAtoms(container, box, kAnyAtomType), 3);
  int32_t id = 0;
  int16_t index = 0;
  EXPECT_EQ(LocateChildAtomByIndex(container, box, kItem, 2, &id),
            LocateChildAtomById(container, box, kItem, 2, &index));
  EXPECT_EQ(id, 2);
  EXPECT_EQ(index, 2);
  for (const int16_t absent : {0, 3})
    EXPECT_EQ(LocateChildAtomByIndex(container, box, kItem, absent, &id), 0);

  std::vector<FourCharTag> types;
  AtomRef child = kNoAtom;
  while (NextChildAtomAnyType(container, box, child, &child) == ResultOK && child != kNoAtom) {
    AtomTypeAndId(container, child, &types.emplace_back(), nullptr);
  }
  EXPECT_THAT(types, ElementsAre(kItem, kNote, kItem));

  const AtomRef item = FindAtom(container, {{kBox}, {kItem, 7}});
  // `is_maximum` decides what a short atom means. Item 7 holds three bytes, so a count of 4 copies
  // those three when it is a limit, and is ErrMalformedAtom when it is a demand.
  const struct {
    AtomRef atom;
    bool is_maximum;
    size_t count;
    ResultCode result;
    Bytes copy;
  } cases[] = {
      {item, false, 2, ResultOK, {1, 2}},       {item, true, 4, ResultOK, {1, 2, 3}},
      {item, false, 4, ErrMalformedAtom, {}},   {box, false, 4, ErrAtomHasChildren, {}},
      {kNoAtom, false, 4, ErrAtomNotFound, {}},
  };
  for (const auto& c : cases) {
    uint8_t bytes[4] = {};
    int32_t copied = -1;
    EXPECT_EQ(CopyAtomBytes(container, c.atom, c.is_maximum, c.count, bytes, &copied), c.result);
    // `copied` starts at -1, so the failing rows also need the service to set it to 0; left alone,
    // it would give a range that ends before it begins.
    EXPECT_EQ(Bytes(bytes, bytes + copied), c.copy);
  }
  EXPECT_EQ(RemoveAtom(container, item), ErrBadParameter);
  EXPECT_EQ(UnlockAtomContainer(container), ResultOK);
  EXPECT_EQ(strict.BadBlockUses(), 0);
}

TEST(Atoms, InsertsByIndexAmongItsTypeAndChoosesFreeIds) {
  const StrictMemory strict;
  UniqueAtomContainer container;
  ASSERT_EQ(CreateAtomContainer(Out(container)), ResultOK);
  AtomRef box = kNoAtom;
  ASSERT_EQ(InsertChildAtom(container.get(), kRootAtom, kBox, 0, 1, 0, nullptr, &box), ResultOK);
  const auto insert = [&](FourCharTag type, int32_t id, int16_t index) {
    return InsertChildAtom(container.get(), box, type, id, index, 1, nullptr, nullptr);
  };
  // Calls within braces run from left to right, so the order of the tree follows from them. Index
  // 9 is past the end and appends; id 0 takes a free id, which is 1 and then 3, as item 2 exists;
  // index 2 puts item 3 between items 1 and 2; index 0 puts note 2 last.
  EXPECT_THAT((std::vector{insert(kNote, 1, 1), insert(kItem, 2, 9), insert(kItem, 0, 1), insert(kItem, 0, 2),
                           insert(kNote, 0, 0)}),
              Each(ResultOK));
  EXPECT_EQ(insert(kItem, 3, 0), ErrDuplicateSpriteID);
  EXPECT_EQ(insert(kItem, 9, -1), ErrBadParameter);
  // The header's 20 bytes added to SIZE_MAX would wrap round to 19, so the size has to be refused
  // before such a sum is used.
  EXPECT_EQ(InsertChildAtom(container.get(), box, kItem, 9, 0, SIZE_MAX, nullptr, nullptr), ErrOutOfMemory);
  const AtomRef leaf = FindAtom(container.get(), {{kBox}, {kNote}});
  EXPECT_EQ(InsertChildAtom(container.get(), leaf, kItem, 1, 0, 0, nullptr, nullptr), ErrBadParameter);
  EXPECT_EQ(ContainerBytes(container.get()),
            StoredContainer({Parent(kBox, 1,
                                    {Leaf(kNote, 1, {0}), Leaf(kItem, 1, {0}), Leaf(kItem, 3, {0}),
                                     Leaf(kItem, 2, {0}), Leaf(kNote, 2, {0})})}));
}

TEST(Atoms, EditsAndCopiesWhileBlocksMove) {
  const StrictMemory strict;
  const UniqueAtomContainer owner = NewContainer(Scene());
  const AtomContainer container = owner.get();
  const AtomRef box = FindAtom(container, {{kBox}}), item = FindAtom(container, {{kBox}, {kItem, 7}});

  UniqueAtomContainer part, whole;
  EXPECT_EQ(CopyAtomSubtree(container, box, Out(part)), ResultOK);
  EXPECT_EQ(CopyAtomSubtree(container, kRootAtom, Out(whole)), ResultOK);
  EXPECT_EQ(ContainerBytes(part.get()), StoredContainer({Box()}));
  EXPECT_EQ(ContainerBytes(whole.get()), StoredContainer(Scene()));
  const UniqueBlock<> block(NewEmptyMovableBlock());
  EXPECT_EQ(CopyAtomDataToBlock(container, item, block.get()), ResultOK);
  EXPECT_THAT(ContainerBytes(block.get()), ElementsAre(1, 2, 3));

  // The new data comes from the very container that must grow by three bytes, so it has to arrive
  // whole even if the block moves. Item 7 lies before the note that grows, so its reference is
  // still good for the removal that follows.
  const uint8_t* own_data = nullptr;
  AtomDataPointer(container, item, nullptr, &own_data);
  EXPECT_EQ(ReplaceAtomData(container, FindAtom(container, {{kBox}, {kNote, 7}}), 3, own_data), ResultOK);
  EXPECT_EQ(ReplaceAtomData(container, box, 0, nullptr), ErrAtomHasChildren);
  EXPECT_EQ(RemoveAtom(container, item), ResultOK);
  EXPECT_EQ(RemoveChildAtoms(container, FindAtom(container, {{kNote}})), ResultOK);  // A leaf keeps its data.
  EXPECT_EQ(ContainerBytes(container),
            StoredContainer(
                {Parent(kBox, 1, {Leaf(kNote, 7, {1, 2, 3}), Leaf(kItem, 2, {4})}), Leaf(kNote, 1, {9})}));
  EXPECT_EQ(RemoveChildAtoms(container, kRootAtom), ResultOK);
  EXPECT_EQ(ContainerBytes(container), StoredContainer({}));
}

TEST(Atoms, LocksNestAndAFailedEditChangesNothing) {
  const UniqueAtomContainer container = NewContainer(Scene());
  const AtomRef note = FindAtom(container.get(), {{kNote}});
  LockAtomContainer(container.get());
  LockAtomContainer(container.get());
  UnlockAtomContainer(container.get());
  // One of the two locks is still held. The note needs one byte more, which a locked block can't
  // move to find, and the failure must come before anything is written.
  EXPECT_EQ(ReplaceAtomData(container.get(), note, 2, "ab"), ErrOutOfMemory);
  EXPECT_EQ(ContainerBytes(container.get()), StoredContainer(Scene()));
  UnlockAtomContainer(container.get());
  EXPECT_EQ(ReplaceAtomData(container.get(), note, 2, "ab"), ResultOK);
  EXPECT_THAT(AtomData(container.get(), note), ElementsAre('a', 'b'));

  // The block is locked before the container is, so unlocking the container must bring back that
  // state, not clear it.
  LockMovableBlock(container.get());
  LockAtomContainer(container.get());
  UnlockAtomContainer(container.get());
  EXPECT_EQ(MovableBlockState(container.get()), kBlockLocked);
}

TEST(Atoms, DamageIsAnErrorFromEveryServiceThatMeetsIt) {
  constexpr AtomRef kRootAt = 12, kBoxAt = 32;
  constexpr size_t kCountWordAt = 12;
  // The sound sizes are 125 for the root and 84 for the box, which has 105 bytes of room. So 19 is
  // less than a header, 146 and 106 reach too far, a count of 0 contradicts the atoms that follow,
  // and 32 + UINT32_MAX - 8 wraps round to 23 in 32 bits, which would pass for an early end.
  const std::pair<size_t, uint32_t> damages[] = {
      {kRootAt, 19}, {kRootAt, 146}, {kRootAt, UINT32_MAX},   {kRootAt + kCountWordAt, 0},
      {kBoxAt, 0},   {kBoxAt, 106},  {kBoxAt, UINT32_MAX - 8}};
  for (const auto& [at, word] : damages) {
    const UniqueAtomContainer owner = NewContainer(Scene());
    const AtomContainer c = owner.get();
    StoreBig32(*c + at, word);
    const UniqueBlock<> block(NewMovableBlock(0));
    AtomContainer copy = nullptr;
    AtomRef atom = kNoAtom;
    EXPECT_THAT(
        (std::vector{
            NextChildAtomAnyType(c, kRootAtom, kNoAtom, &atom), AtomTypeAndId(c, kBoxAt, nullptr, nullptr),
            AtomDataPointer(c, kBoxAt, nullptr, nullptr), CopyAtomBytes(c, kBoxAt, true, 0, nullptr, nullptr),
            CopyAtomDataToBlock(c, kBoxAt, block.get()), CopyAtomSubtree(c, kRootAtom, &copy),
            InsertChildAtom(c, kRootAtom, kItem, 1, 0, 0, nullptr, &atom),
            ReplaceAtomData(c, kBoxAt, 0, nullptr), RemoveAtom(c, kBoxAt), RemoveChildAtoms(c, kBoxAt)}),
        Each(ErrMalformedAtom))
        << at << ": " << word;
    // These two have no result code to give, so damage reads as nothing found.
    EXPECT_EQ(CountChildAtoms(c, kRootAtom, kAnyAtomType), 0);
    EXPECT_EQ(FindAtom(c, {{kNote}}), kNoAtom);
  }
}

TEST(Atoms, OnlyTrueAtomsCanBeEdited) {
  const std::vector<StoredAtom> atoms = {Leaf(kNote, 1, Box().bytes)};  // Data that look like atoms.
  const UniqueAtomContainer container = NewContainer(atoms);
  const AtomRef note = FindAtom(container.get(), {{kNote}});
  // The offsets run from below zero, through the root and the note's data, to past the container's
  // end. Bytes that resemble a header aren't enough: an atom must be one that the tree leads to.
  for (AtomRef forged = -30; forged < 200; ++forged) {
    if (forged == note) continue;
    EXPECT_EQ(RemoveAtom(container.get(), forged), ErrAtomNotFound) << forged;
  }
  EXPECT_EQ(ContainerBytes(container.get()), StoredContainer(atoms));
}

TEST(Atoms, DepthNeedsNoStack) {
  constexpr uint32_t kDepth = 50000;
  test::ByteWriter chain;
  chain.Zeros(12);
  // Each atom is the only child of the one before. Sizes fall from 1,000,000 to 20, and the
  // innermost atom has no child, so the one byte it gains below must be added to all 50,000 sizes.
  for (uint32_t left = kDepth; left > 0; --left)
    chain.Big32(20 * left).Tag(kBox).Big32(1).Big32(left > 1).Big32(0);
  const UniqueBlock<> container = BlockOf(chain.Get());
  EXPECT_EQ(ReplaceAtomData(container.get(), static_cast<AtomRef>(chain.Size() - 20), 1, "x"), ResultOK);
  UniqueAtomContainer copy;
  EXPECT_EQ(CopyAtomSubtree(container.get(), kRootAtom, Out(copy)), ResultOK);
  EXPECT_EQ(MovableBlockSize(copy.get()), chain.Size() + 1);
}

TEST(Atoms, ListsWhatComponentsPublish) {
  const ComponentDescription decompressors = {.type = "imdc"_tag};
  UniqueAtomContainer list;
  ASSERT_EQ(LoadComponentResourceList("avvd"_tag, 1, 0, &decompressors, nullptr, nullptr, Out(list)),
            ResultOK);
  // In the list a "comp" atom has the component's number as its id, and the resource is its child,
  // under the resource's own type.
  const auto codes_of = [&](FourCharTag subtype) {
    const auto component = static_cast<uint32_t>(FindFirstComponent("imdc"_tag, subtype));
    return AtomData(list.get(), FindAtom(list.get(), {{"comp"_tag, component}, {"avvd"_tag}}));
  };
  EXPECT_THAT(codes_of("msvc"_tag), ElementsAre('C', 'R', 'A', 'M'));
  EXPECT_THAT(codes_of("rle "_tag), testing::IsEmpty());
}

}  // namespace
}  // namespace ferrolink::host
