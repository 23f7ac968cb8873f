#include "host/registry/registry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frame/guards.h"
#include "host/loader/loader.h"
#include "host/system/attributes.h"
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

// The two sound decompressors decline when the sound system cannot serve them; the others always register.
TEST(Registry, SoundDecompressorsDeclineWithoutASoundSystemForThem) {
  SystemProfile& profile = TheSystemProfile();
  const AtScopeEnd restore([&profile, saved = profile] { profile = saved; });
  const Component qdesign = FindFirstComponent(kSoundDecompressorType, "QDMC"_tag);
  const Component layer3 = FindFirstComponent(kSoundDecompressorType, kSoundLayer3);
  const Component animation = FindFirstComponent(kImageDecompressorType, "rle "_tag);
  const struct {
    std::optional<int32_t> sound_attribute;
    uint32_t sound_version;
    bool qdesign_declines, layer3_declines;
  } kCases[] = {
      {kSoundHasComponents, 0x03608000, false, false},
      {kSoundHasComponents, 0x03038000, false, false},
      {kSoundHasComponents, 0x03028000, false, true},
      {kSoundHasComponents, 0x02FF8000, true, true},
      {0x7 | 0x10, 0x03608000, true, true},
      {std::nullopt, 0x03608000, true, true},
  };
  for (const auto& [attribute, version, qdesign_declines, layer3_declines] : kCases) {
    SCOPED_TRACE(version);
    profile.attributes.erase(kSoundAttribute);
    if (attribute) profile.attributes[kSoundAttribute] = *attribute;
    profile.sound_version = version;
    EXPECT_EQ(DeclinesRegistration(qdesign), qdesign_declines);
    EXPECT_EQ(DeclinesRegistration(layer3), layer3_declines);
    EXPECT_FALSE(DeclinesRegistration(animation));
  }
}

// Registering the library's file again, for a host without a sound system, leaves the decompressors out.
TEST(Registry, AComponentThatDeclinesIsNotRegistered) {
  SystemProfile& profile = TheSystemProfile();
  const AtScopeEnd restore([&profile, saved = profile] { profile = saved; });
  profile.attributes.erase(kSoundAttribute);
  const std::vector<Component> before = FindComponents({});
  const ResourceFile file = RegistrationOf(FindFirstComponent(kSoundDecompressorType, "QDMC"_tag))->file;

  EXPECT_EQ(RegisterComponentsFromResourceFile(file, true), 37 + 15 - 2);
  std::vector<Component> added = FindComponents({});
  std::erase_if(added, [&](Component component) { return std::ranges::count(before, component) > 0; });
  EXPECT_EQ(added.size(), 37u + 15 - 2);
  for (const Component component : added) {
    const Registration& registration = *RegistrationOf(component);
    EXPECT_TRUE(registration.alias_of || registration.description.type != kSoundDecompressorType);
    WithdrawComponent(component);
  }
  EXPECT_EQ(FindComponents({}), before);
  UniqueInstance instance;
  EXPECT_EQ(OpenComponentChecked(added.front(), Out(instance)), ErrNoComponent);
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
