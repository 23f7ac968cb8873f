#include <gtest/gtest.h>

#include <algorithm>

#include "frame/guards.h"
#include "host/owners.h"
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

// The room left in the zone that all applications share.
int32_t SharedRoom() {
  const MemoryZone saved = CurrentMemoryZone();
  SelectMemoryZone(SharedMemoryZone());
  int32_t room = 0;
  MemoryFreeInZone(&room, nullptr);
  SelectMemoryZone(saved);
  return room;
}

// Once the host's version is known, the components go in for every application, whether the versions agree
// or the host is told that they do not; neither shows the box. Their instances then share data across
// applications: what a decompressor's instances share lies in the shared zone, which is left again after.
TEST(InitProcedure, RegistersForEveryApplicationWhenTheHostHasAVersion) {
  host::SystemProfile& profile = host::TheSystemProfile();
  const AtScopeEnd restore([&profile, saved = profile] { profile = saved; });
  const struct {
    int32_t host;
    size_t conflicts;
  } cases[] = {{0x05018000, 0}, {0x04108000, 1}};
  for (const auto& [host_version, conflicts] : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << host_version);
    profile.attributes[kHostVersionAttribute] = host_version;
    profile.preferences[kNotifyPreference] = 0;
    profile.version_conflicts.clear();
    SelectMemoryZone(ProgramMemoryZone());
    const std::vector<Component> before = host::FindComponents({});
    const int32_t room = SharedRoom();

    const ResourceFile file = OpenOwnResourceFile(host::FindFirstComponent("dtcp"_tag, "mrql"_tag));
    testing::internal::CaptureStderr();
    EXPECT_EQ(NINI_Proc(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(profile.version_conflicts.size(), conflicts);

    std::vector<Component> added = host::FindComponents({});
    std::erase_if(added, [&](Component component) { return std::ranges::count(before, component) > 0; });
    EXPECT_EQ(added.size(), 37u + 15);
    Component indeo = Component::kNone;
    for (const Component component : added) {
      const host::Registration& registration = *host::RegistrationOf(component);
      EXPECT_TRUE(registration.for_all_applications);
      if (registration.description.subtype == "IV32"_tag) indeo = component;
    }
    host::UniqueInstance codec;
    ASSERT_EQ(host::OpenComponentChecked(indeo, host::Out(codec)), ResultOK);
    EXPECT_FALSE(ComponentUsesLocalHeap(codec.get()));
    EXPECT_LT(SharedRoom(), room);
    codec.reset();
    EXPECT_EQ(CurrentMemoryZone(), ProgramMemoryZone());
    for (const Component component : added) host::WithdrawComponent(component);
    CloseOwnResourceFile(file);
  }
}

}  // namespace
}  // namespace ferrolink
