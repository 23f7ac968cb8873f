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
