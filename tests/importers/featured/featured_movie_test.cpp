/*
 * Opens the component of type `dtcp` and subtype `mrql` and checks it from outside: which
 * selectors it serves, that it holds no memory, and that its resource is a movie. One test works
 * under a strict memory guard, the other repeats open, version and load under a memory check.
 */
#include <gtest/gtest.h>

#include "host/memory/memory.h"
#include "host/registry/registry.h"
#include "tests/support/bytes.h"
#include "tests/support/host.h"

namespace ferrolink::featured {
namespace {

TEST(FeaturedMovie, AnswersOnlyTheFourGenericCallsAndAllocatesNothing) {
  // Comes before the instance, so that opening it is counted too.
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
  // Counted while the instance is still open, so it may not even keep storage of its own.
  EXPECT_EQ(memory.BlocksLeft(), 0);
  // Ownership is given up here, so the close can be checked and does not happen twice.
  EXPECT_EQ(host::ReleaseComponentInstance(instance.release()), ResultOK);
}

// Its work is to be found and opened, so that the host reads the movie from its file.
TEST(FeaturedMovie, OpensAndLeadsToItsMovieWhileMemoryRunsShort) {
  test::StartHost();
  EXPECT_EQ(test::CheckMemoryDiscipline([] {
              host::UniqueInstance instance;
              const Component component = host::FindFirstComponent("dtcp"_tag, "mrql"_tag);
              if (const ResultCode error = host::OpenComponentChecked(component, host::Out(instance))) {
                return error;
              }
              EXPECT_EQ(host::Call(instance.get(), kVersion), 0x00010001u);
              host::UniqueBlock<> movie;
              if (const ResultCode error =
                      host::LoadComponentResource(instance.get(), "data"_tag, 1000, host::Out(movie))) {
                return error;
              }
              // A movie file begins with its `moov` atom.
              const test::Bytes start(*movie, *movie + 8);
              // An atom starts with a four-byte size, so its type is in bytes 4 to 7.
              EXPECT_EQ(test::Bytes(start.begin() + 4, start.end()), (test::Bytes{'m', 'o', 'o', 'v'}));
              return ResultOK;
            }),
            "");
}

}  // namespace
}  // namespace ferrolink::featured
