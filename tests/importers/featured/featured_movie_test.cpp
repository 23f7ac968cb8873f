#include <gtest/gtest.h>

#include "host/memory/memory.h"
#include "tests/support/host.h"

namespace ferrolink::featured {
namespace {

TEST(FeaturedMovie, AnswersOnlyTheFourGenericCallsAndAllocatesNothing) {
  const host::StrictMemory memory;
  host::UniqueInstance instance = test::Open("dtcp"_tag, "mrql"_tag);
  ASSERT_TRUE(instance);
  EXPECT_EQ(host::Call(instance.get(), kVersion), 0x00010001u);
  for (int16_t selector = -10; selector < 0x130; ++selector) {
    const bool served = selector >= -4 && selector <= -1;
    EXPECT_EQ(host::Call(instance.get(), kSupportsSelector, selector), served) << selector;
    if (served) continue;
    EXPECT_EQ(test::Send(instance.get(), selector), 0x80008002) << selector;
  }
  EXPECT_EQ(memory.BlocksLeft(), 0);
  EXPECT_EQ(host::ReleaseComponentInstance(instance.release()), ResultOK);
}

}  // namespace
}  // namespace ferrolink::featured
