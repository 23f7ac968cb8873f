/*
 * Tests how movable blocks behave when strict mode moves and purges them, what failed allocations
 * report, and that the discipline check catches a component that leaks on purpose.
 */
#include "host/memory/memory.h"

#include <gmock/gmock.h>

#include "host/components/host_component.h"
#include "tests/support/bytes.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Memory, StrictModeMovesAndPurgesOnlyWhatItMay) {
  const test::Bytes bytes = {1, 2, 3};
  const auto loose = BlockOf(bytes), locked = BlockOf(bytes), purgeable = BlockOf(bytes);
  LockMovableBlock(locked.get());
  // Locked and purgeable at once: the lock has to win.
  MakeMovableBlockPurgeable(locked.get());
  MakeMovableBlockPurgeable(purgeable.get());
  // Kept as numbers, since the old addresses are compared after the blocks may have moved.
  const Slot loose_at = ToSlot(*loose), locked_at = ToSlot(*locked);

  const StrictMemory strict;
  // This allocation is what makes strict mode move and purge the older blocks.
  const UniqueBlock<> other(NewMovableBlock(1));
  EXPECT_NE(ToSlot(*loose), loose_at);
  EXPECT_THAT(test::Bytes(*loose, *loose + 3), ElementsAre(1, 2, 3));
  EXPECT_EQ(ToSlot(*locked), locked_at);
  EXPECT_EQ(*purgeable, nullptr);
  // Counts `other` alone; the three older blocks were made before `strict`.
  EXPECT_EQ(strict.BlocksLeft(), 1);

  ReallocateMovableBlock(purgeable.get(), 5);
  // Source and target are the same block, so growing it may move the bytes still to be copied.
  // Three bytes become six.
  EXPECT_EQ(CopyMovableBlock(loose.get(), loose.get()), ResultOK);
  EXPECT_EQ(MovableBlockSize(purgeable.get()), 5u);
  EXPECT_THAT(test::Bytes(*loose, *loose + MovableBlockSize(loose.get())), ElementsAre(1, 2, 3, 1, 2, 3));
}

TEST(Memory, FailuresAreReportedAndLeaveTheBlockAlone) {
  EXPECT_EQ(NewFixedBlock(SIZE_MAX), nullptr);
  EXPECT_EQ(LastMemoryError(), ErrOutOfMemory);

  const UniqueBlock<> block(NewMovableBlock(8));
  EXPECT_EQ(AppendBytesToMovableBlock("", block.get(), SIZE_MAX), ErrOutOfMemory);
  LockMovableBlock(block.get());
  // A locked block may not move, so growing it from 8 to 9 fails and the size stays 8.
  ResizeMovableBlock(block.get(), 9);
  EXPECT_EQ(LastMemoryError(), ErrOutOfMemory);
  EXPECT_EQ(MovableBlockSize(block.get()), 8u);
}

// Needs two blocks, and forgets the first when it cannot have the second.
struct Careless : HostComponent {
  ResultCode Open() {
    void* first = NewFixedBlock(1);
    if (!first) return ErrOutOfMemory;
    void* second = NewFixedBlock(1);
    if (!second) return ErrOutOfMemory;
    FreeFixedBlock(first);
    FreeFixedBlock(second);
    return ResultOK;
  }
  static constexpr std::array<MethodEntry, 0> Methods() { return {}; }
};
const Component kCareless = RegisterHostComponent<Careless>("test"_tag, "leak"_tag, "");

TEST(Memory, TheDisciplineCheckFindsALeakOnAFailurePath) {
  const auto job = [] {
    UniqueInstance instance;
    return OpenComponentChecked(kCareless, Out(instance));
  };
  // When the second allocation fails, `Open` returns without freeing `first`; with both granted,
  // it frees both and nothing is left.
  EXPECT_THAT(test::CheckMemoryDiscipline(job), HasSubstr("allocation 2 failing, blocks are left"));
}

}  // namespace
}  // namespace ferrolink::host
