#include "host/registry/registry.h"

#include <gtest/gtest.h>

#include "host/loader/loader.h"
#include "tests/support/files.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

TEST(Registry, TheLibraryRegistersItsComponentsAndAliases) {
  int components = 0, aliases = 0;
  for (const Component component : FindComponents({})) {
    const Registration& registration = *RegistrationOf(component);
    if (registration.file == kNoResourceFile) continue;
    ++(registration.alias_of ? aliases : components);
    EXPECT_NE(ResolveAlias(component), Component::kNone);
  }
  EXPECT_EQ(components, 37);
  EXPECT_EQ(aliases, 15);
  EXPECT_EQ(ResolveAlias(FindFirstComponent(kMovieImporterType, "AVI "_tag)),
            FindFirstComponent(kMovieImporterType, "VfW "_tag));
}

TEST(Registry, ARegistrationWithoutCodeDoesNotOpen) {
  for (const FourCharTag subtype : {"y420"_tag, "myuv"_tag}) {
    UniqueInstance instance;
    EXPECT_EQ(OpenFirstComponentChecked(kImageDecompressorType, subtype, Out(instance)),
              ErrComponentEntryMissing);
    EXPECT_FALSE(instance);
  }
}

TEST(Registry, ComponentsReachTheirResourcesInNativeOrder) {
  const Component graphics = FindFirstComponent(kImageCompressorType, "smc "_tag);
  UniqueBlock<> block;
  ASSERT_EQ(LoadComponentResource(graphics, kCodecInfoResourceType, -19133, Out(block)), ResultOK);
  const auto info = LoadNative<CodecInfoRecord>(*block);
  EXPECT_STREQ(reinterpret_cast<const char*>(info.type_name), "\x08Graphics");
  EXPECT_EQ(info.compress_flags, 0x600408u);
  EXPECT_EQ(info.minimum_width, 1);
  EXPECT_EQ(FindPublicResource(graphics, kCodecInfoResourceType, 1)->id, -19133);

  uint8_t text[kPascalTextBytes] = {};
  EXPECT_EQ(LoadComponentIndexedString(graphics, text, -19153, 2), ResultOK);
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "\x06Sprite");
  EXPECT_EQ(LoadComponentIndexedString(graphics, text, -19153, 3), ErrBadParameter);
}

// A closed or made-up instance is never followed: every service that takes one answers as for no component.
TEST(Registry, AnInstanceThatIsNotOpenIsNoComponent) {
  ComponentInstance closed = nullptr;
  ASSERT_EQ(OpenFirstComponentChecked("wire"_tag, "coco"_tag, &closed), ResultOK);
  const Component wired = FindFirstComponent("wire"_tag, "coco"_tag);
  const int32_t open_before = CountOpenInstances(wired);
  EXPECT_NE(InstanceStorage(closed), nullptr);
  ASSERT_EQ(ReleaseComponentInstance(closed), ResultOK);
  EXPECT_EQ(CountOpenInstances(wired), open_before - 1);

  int made_up_record[8] = {};
  for (const ComponentInstance instance : {closed, reinterpret_cast<ComponentInstance>(made_up_record)}) {
    ComponentCallBlock call = kVersion.Block();
    EXPECT_EQ(InvokeComponent(instance, &call), static_cast<CallResult>(ErrNoComponent));
    EXPECT_EQ(PassCallToDelegate(&call, instance), static_cast<CallResult>(ErrNoComponent));
    EXPECT_EQ(ReleaseComponentInstance(instance), ErrNoComponent);
    SetInstanceStorage(instance, made_up_record);
    EXPECT_EQ(InstanceStorage(instance), nullptr);
    EXPECT_EQ(ComponentGlobalValue(instance), nullptr);
    EXPECT_EQ(CountOpenInstances(instance), 0);
    ComponentDescription description = {};
    EXPECT_EQ(DescribeComponent(instance, &description, nullptr, nullptr, nullptr), ErrNoComponent);
  }
  EXPECT_EQ(OpenComponentChecked(wired, nullptr), ErrBadParameter);
}

TEST(Loader, RefusesAFileThatIsMissingOrCutAndRegistersNothing) {
  const test::TemporaryFolder folder;
  test::Bytes file = test::ReadFile(test::LibraryPath());
  file.resize(file.size() - 100);
  test::WriteFile(folder / "cut.lvx", file);
  const size_t registered = FindComponents({}).size();
  for (const char* name : {"cut.lvx", "missing.lvx"}) {
    std::string problem;
    EXPECT_FALSE(LoadComponentFile(folder / name, problem));
    EXPECT_NE(problem, "");
  }
  EXPECT_EQ(FindComponents({}).size(), registered);
}

}  // namespace
}  // namespace ferrolink::host
