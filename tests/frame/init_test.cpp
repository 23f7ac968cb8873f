#include <gtest/gtest.h>

#include "frame/guards.h"
#include "host/registry/registry.h"
#include "host/system/attributes.h"
#include "tests/support/load_failure.h"

extern "C" int16_t NINI_Proc();

#ifdef _WIN32
// A box would wait for a click, so this program's copy of the library writes the line that other systems get.
static int __stdcall PrintBox(void*, const char* text, const char* title, unsigned) {
  return std::fprintf(stderr, "%s: %s\n", title, text);
}
decltype(&PrintBox) message_box asm("__imp__MessageBoxA@16") = PrintBox;
#endif

namespace ferrolink {
namespace {

TEST(InitProcedure, RegistersNothingWhenTheHostHasNoVersion) {
  host::SystemProfile& profile = host::TheSystemProfile();
  const AtScopeEnd restore([&profile, saved = profile] { profile = saved; });
  profile.attributes.erase(kHostVersionAttribute);
  const size_t registered = host::FindComponents({}).size();

  const ResourceFile file = OpenOwnResourceFile(host::FindFirstComponent("dtcp"_tag, "mrql"_tag));
  testing::internal::CaptureStderr();
  EXPECT_EQ(NINI_Proc(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), test::kLoadFailure);
  CloseOwnResourceFile(file);
  EXPECT_EQ(host::FindComponents({}).size(), registered);
}

}  // namespace
}  // namespace ferrolink
