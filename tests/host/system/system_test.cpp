/*
 * Checks small system services on their own: queues, locks, refusals of null arguments and the
 * tick count. Each test makes what it needs and undoes it, so the tests do not lean on one
 * another.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "host/memory/memory.h"
#include "host/registry/registry.h"
#include "host/system/ticks.h"

namespace ferrolink::host {
namespace {

TEST(Queues, KeepTheirOrderWhicheverElementLeaves) {
  QueueElement elements[3];
  QueueHeader queue;
  InitQueueHeader(&queue);
  for (QueueElement& element : elements) EnqueueElement(&element, &queue);
  // Enqueuing adds at the tail. From 0 1 2, moving 1 gives 0 2 1, moving it again changes nothing,
  // and moving 0 gives 2 1 0. The second removal fails because the element has already left.
  for (const int moved : {1, 1, 0}) {  // From the middle, the tail and the head.
    EXPECT_EQ(DequeueElement(&elements[moved], &queue), ResultOK);
    EXPECT_EQ(DequeueElement(&elements[moved], &queue), ErrBadParameter);
    EnqueueElement(&elements[moved], &queue);
  }
  for (const int next : {2, 1, 0}) {
    ASSERT_TRUE(queue.head == &elements[next]);
    DequeueElement(queue.head, &queue);
  }
  EXPECT_TRUE(!queue.head && !queue.tail);
}

TEST(Locks, NestAndCountAsMemory) {
  const StrictMemory strict;
  const LockObject lock = CreateLockObject();
  EXPECT_EQ(strict.BlocksLeft(), 1);
  // The second acquisition comes before any release, so the lock must let its holder in again.
  for (const auto step : {AcquireLockObject, AcquireLockObject, ReleaseLockObject, ReleaseLockObject})
    step(lock);
  DestroyLockObject(lock);
  EXPECT_EQ(strict.BlocksLeft(), 0);
}

// A service whose answer has nowhere to go says so instead of writing through null.
TEST(Services, AnswerAMissingPlaceForTheAnswerAsABadParameter) {
  EXPECT_EQ(QuerySystemAttribute(kHostVersionAttribute, nullptr), ErrBadParameter);
  EXPECT_EQ(QueryHostPreference(kNotifyPreference, nullptr), ErrBadParameter);
  EXPECT_EQ(NewMovableBlockFromBytes("abc", nullptr, 3), ErrBadParameter);
  // Starts as a non-null value, so the null below shows that the failed call cleared it.
  Handle block = reinterpret_cast<Handle>(&block);
  EXPECT_EQ(NewMovableBlockFromBytes(nullptr, &block, 3), ErrBadParameter);
  EXPECT_EQ(block, nullptr);
  const Component featured = FindFirstComponent("dtcp"_tag, "mrql"_tag);
  EXPECT_EQ(LoadComponentIndexedString(featured, nullptr, -19067, 1), ErrBadParameter);
  const ResourceFile file = OpenOwnResourceFile(featured);
  LoadIndexedString(nullptr, -19067, 1);
  // The error is read before the file is closed, as another resource call could replace it.
  EXPECT_EQ(LastResourceError(), ErrBadParameter);
  CloseOwnResourceFile(file);
}

TEST(Ticks, FollowTheClockUnlessDriven) {
  const uint32_t before = CurrentTickCount();
  {
    DrivenTicks ticks(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ticks.Advance(1);
    // The 40 ms slept do not count while ticks are driven: 0 advanced by 1 is 1.
    EXPECT_EQ(CurrentTickCount(), 1u);
    EXPECT_EQ(EventTickCount(), 1u);
  }
  // Back on the clock, the sleep counts after all: with ticks of 20 ms or less, 40 ms make at
  // least 2.
  EXPECT_GE(CurrentTickCount(), before + 2);
}

}  // namespace
}  // namespace ferrolink::host
