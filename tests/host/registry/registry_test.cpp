/*
 * Checks the component registry against the built library: what it registers, what opens, which
 * versions are answered, and what is refused. Tests walk the registrations with FindComponents({})
 * and pass over those without a resource file, which did not come from the library. The registry
 * and the system profile are shared by the tests of the process, so a test that changes either one
 * puts it back before it ends. The totals of 37 components and 15 aliases recur through the file
 * and must change together when the library does.
 */
#include "host/registry/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "frame/guards.h"
#include "host/loader/loader.h"
#include "host/system/attributes.h"
#include "tests/support/files.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

// A registration as its type and subtype read, for the messages of failures.
std::string Named(const ComponentDescription& description) {
  std::string name;
  for (const FourCharTag tag : {description.type, description.subtype}) {
    // The highest byte holds the first character, so it is taken first. A tag such as 0x6D730055
    // puts a zero byte into the text, which std::string keeps.
    for (int shift = 24; shift >= 0; shift -= 8) name += static_cast<char>(tag >> shift);
    name += ' ';
  }
  return name;
}

TEST(Registry, TheLibraryRegistersItsComponentsAndAliases) {
  int components = 0, aliases = 0;
  for (const Component component : FindComponents({})) {
    const Registration& registration = *RegistrationOf(component);
    // Components registered by code, such as a test's own, have no resource file and would upset
    // the totals.
    if (registration.file == kNoResourceFile) continue;
    ++(registration.alias_of ? aliases : components);
    // An alias whose target is not registered would resolve to kNone.
    EXPECT_NE(ResolveAlias(component), Component::kNone);
  }
  EXPECT_EQ(components, 37);
  EXPECT_EQ(aliases, 15);
  EXPECT_EQ(ResolveAlias(FindFirstComponent(kMovieImporterType, "AVI "_tag)),
            FindFirstComponent(kMovieImporterType, "VfW "_tag));
}

TEST(Registry, ARegistrationWithoutCodeDoesNotOpen) {
  // "myuv" is an alias of "y420", so both end at the same component without code. The registration
  // exists and can be found; opening it is what fails, and the instance stays empty.
  for (const FourCharTag subtype : {"y420"_tag, "myuv"_tag}) {
    UniqueInstance instance;
    EXPECT_EQ(OpenFirstComponentChecked(kImageDecompressorType, subtype, Out(instance)),
              ErrComponentEntryMissing);
    EXPECT_FALSE(instance);
  }
}

// Every registration of the library opens, answers the version that its component states, and closes. An
// alias answers for the component it stands for.
TEST(Registry, EveryRegistrationWithCodeOpensAndAnswersItsVersion) {
  test::StartHost();
  // Holds what the code answers to kVersion, which can differ from the version in the registration
  // record: "blit" answers 0x200018 where its record says 0x200017. The 48 keys serve 50
  // registrations, because two aliases share "grip" "BMP " and two share "eat " "MP3 ".
  const std::map<std::pair<FourCharTag, FourCharTag>, uint32_t> kVersions = {
      {{"imdc"_tag, "path"_tag}, 0x30012},
      {{"mhlr"_tag, "sprt"_tag}, 0x2000E},
      {{"imdc"_tag, "blit"_tag}, 0x200018},
      {{"imdc"_tag, "h261"_tag}, 0x3000B},
      {{"mhlr"_tag, "twen"_tag}, 0x2000B},
      {{"twen"_tag, "atom"_tag}, 0x1000B},
      {{"twen"_tag, "mulm"_tag}, 0x1000B},
      {{"twen"_tag, "pzfp"_tag}, 0x1000B},
      {{"twen"_tag, "pzmt"_tag}, 0x1000B},
      {{"twen"_tag, "pzmr"_tag}, 0x1000B},
      {{"twen"_tag, "pzpr"_tag}, 0x1000B},
      {{"twen"_tag, "pzxy"_tag}, 0x1000B},
      {{"twen"_tag, "pzyx"_tag}, 0x1000B},
      {{"twen"_tag, "poly"_tag}, 0x1000B},
      {{"twen"_tag, "spin"_tag}, 0x1000B},
      {{"imdc"_tag, "geff"_tag}, 0x30012},
      {{"imdc"_tag, "dslv"_tag}, 0x30012},
      {{"imdc"_tag, "push"_tag}, 0x30012},
      {{"imdc"_tag, "slid"_tag}, 0x30012},
      {{"imco"_tag, "smc "_tag}, 0x30015},
      {{"imdc"_tag, "smc "_tag}, 0x30015},
      {{"imco"_tag, "rle "_tag}, 0x30016},
      {{"imdc"_tag, "rle "_tag}, 0x30016},
      {{"eat "_tag, "VfW "_tag}, 0x20014},
      {{"imdc"_tag, "WRLE"_tag}, 0x2000F},
      {{"grip"_tag, "BMPf"_tag}, 0x3000B},
      {{"imdc"_tag, "IV32"_tag}, 0x2},
      {{"imdc"_tag, "iv32"_tag}, 0x2},
      {{"imdc"_tag, "IV31"_tag}, 0x2},
      {{"imdc"_tag, "iv31"_tag}, 0x2},
      {{"imdc"_tag, "msvc"_tag}, 0x3000B},
      {{"dtcp"_tag, "mrql"_tag}, 0x10001},
      {{"eat "_tag, "embd"_tag}, 0x10001},
      {{"sdec"_tag, "QDMC"_tag}, 0x1001D},
      {{"sdec"_tag, 0x6D730055}, 0x1000B},
      {{"eat "_tag, "Mp3 "_tag}, 0x1000C},
      // The aliases.
      {{"eat "_tag, "AVI "_tag}, 0x20014},
      {{"eat "_tag, "VFW "_tag}, 0x20014},
      {{"grip"_tag, "BMP "_tag}, 0x3000B},
      {{"grip"_tag, "DIB "_tag}, 0x3000B},
      {{"grip"_tag, "BMPp"_tag}, 0x3000B},
      {{"sdec"_tag, ".mp3"_tag}, 0x1000B},
      {{"eat "_tag, "MP3 "_tag}, 0x1000C},
      {{"eat "_tag, "SWA "_tag}, 0x1000C},
      {{"eat "_tag, "SwaT"_tag}, 0x1000C},
      {{"eat "_tag, "MPEG"_tag}, 0x1000C},
      {{"eat "_tag, "PLAY"_tag}, 0x1000C},
      {{"eat "_tag, "MPG3"_tag}, 0x1000C},
  };
  // Compared again at the end, so an instance that a component opens for itself and does not close
  // is noticed as well.
  const int instances = CountAllOpenInstances();
  int opened = 0;
  for (const Component component : FindComponents({})) {
    const Registration& registration = *RegistrationOf(component);
    const ComponentDescription& description = registration.description;
    if (registration.file == kNoResourceFile || description.subtype == "y420"_tag ||
        description.subtype == "myuv"_tag) {
      continue;
    }
    const auto expected = kVersions.find({description.type, description.subtype});
    // Has to be an ASSERT, since `expected` is dereferenced below. A registration new to the
    // library fails here by name until its version is added to the map.
    ASSERT_NE(expected, kVersions.end()) << Named(description);
    UniqueInstance instance;
    ASSERT_EQ(OpenComponentChecked(component, Out(instance)), ResultOK) << Named(description);
    EXPECT_EQ(Call(instance.get(), kVersion), expected->second) << Named(description);
    // release() gives up ownership first, so the result of closing can be checked without the
    // destructor closing the instance a second time.
    EXPECT_EQ(ReleaseComponentInstance(instance.release()), ResultOK) << Named(description);
    ++opened;
  }
  EXPECT_EQ(opened, 50);  // The 37 components and 15 aliases, but for the two without code.
  EXPECT_EQ(CountAllOpenInstances(), instances);
}

TEST(Registry, ComponentsReachTheirResourcesInNativeOrder) {
  const Component graphics = FindFirstComponent(kImageCompressorType, "smc "_tag);
  UniqueBlock<> block;
  ASSERT_EQ(LoadComponentResource(graphics, kCodecInfoResourceType, -19133, Out(block)), ResultOK);
  // The resource is stored big-endian; LoadNative gives the fields in the host's order. The name
  // is a Pascal string, so its text follows a length byte of 8.
  const auto info = LoadNative<CodecInfoRecord>(*block);
  EXPECT_STREQ(reinterpret_cast<const char*>(info.type_name), "\x08Graphics");
  EXPECT_EQ(info.compress_flags, 0x600408u);
  EXPECT_EQ(info.minimum_width, 1);
  // Public number 1 leads to the private ID -19133 through the map that the component's
  // registration refers to.
  EXPECT_EQ(FindPublicResource(graphics, kCodecInfoResourceType, 1)->id, -19133);

  uint8_t text[kPascalTextBytes] = {};
  EXPECT_EQ(LoadComponentIndexedString(graphics, text, -19153, 2), ResultOK);
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "\x06Sprite");
  // Strings are counted from 1, so 2 is the last one here and 3 is refused.
  EXPECT_EQ(LoadComponentIndexedString(graphics, text, -19153, 3), ErrBadParameter);
}

// The two sound decompressors decline when the sound system cannot serve them; the others always register.
TEST(Registry, SoundDecompressorsDeclineWithoutASoundSystemForThem) {
  SystemProfile& profile = TheSystemProfile();
  // The copy is taken when the lambda is made, before a case changes the profile, and is written
  // back however the test ends.
  const AtScopeEnd restore([&profile, saved = profile] { profile = saved; });
  const Component qdesign = FindFirstComponent(kSoundDecompressorType, "QDMC"_tag);
  const Component layer3 = FindFirstComponent(kSoundDecompressorType, kSoundLayer3);
  const Component animation = FindFirstComponent(kImageDecompressorType, "rle "_tag);
  // The attribute and the version must both suit. QDMC accepts 0x03028000 but not 0x02FF8000;
  // layer 3 needs more, accepting 0x03038000 but not 0x03028000. Other attribute bits, 0x17, do
  // not help even with the newest version.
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
    // Clears what the case before left, so that std::nullopt really means an absent attribute.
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

  // The file is already registered, so this adds a second set. Only the two decompressors
  // themselves drop out of it: the alias ".mp3" is registered all the same.
  EXPECT_EQ(RegisterComponentsFromResourceFile(file, true), 37 + 15 - 2);
  std::vector<Component> added = FindComponents({});
  // Leaves the new registrations alone in `added`, so the loop can withdraw them without touching
  // the first set.
  std::erase_if(added, [&](Component component) { return std::ranges::count(before, component) > 0; });
  EXPECT_EQ(added.size(), 37u + 15 - 2);
  for (const Component component : added) {
    const Registration& registration = *RegistrationOf(component);
    EXPECT_TRUE(registration.alias_of || registration.description.type != kSoundDecompressorType);
    WithdrawComponent(component);
  }
  EXPECT_EQ(FindComponents({}), before);
  UniqueInstance instance;
  // The handle of a withdrawn component must be recognised as stale and not opened.
  EXPECT_EQ(OpenComponentChecked(added.front(), Out(instance)), ErrNoComponent);
}

// A closed or made-up instance is never followed: every service that takes one answers as for no component.
TEST(Registry, AnInstanceThatIsNotOpenIsNoComponent) {
  ComponentInstance closed = nullptr;
  // A raw pointer, because it is used after closing; a UniqueInstance would close it again.
  ASSERT_EQ(OpenFirstComponentChecked("wire"_tag, "coco"_tag, &closed), ResultOK);
  const Component wired = FindFirstComponent("wire"_tag, "coco"_tag);
  const int32_t open_before = CountOpenInstances(wired);
  EXPECT_NE(InstanceStorage(closed), nullptr);
  ASSERT_EQ(ReleaseComponentInstance(closed), ResultOK);
  EXPECT_EQ(CountOpenInstances(wired), open_before - 1);

  // Readable memory that was not handed out as an instance. A service that followed the pointer
  // would find zeros and might not crash, so the answers are checked one by one.
  int made_up_record[8] = {};
  for (const ComponentInstance instance : {closed, reinterpret_cast<ComponentInstance>(made_up_record)}) {
    ComponentCallBlock call = kVersion.Block();
    EXPECT_EQ(InvokeComponent(instance, &call), static_cast<CallResult>(ErrNoComponent));
    EXPECT_EQ(PassCallToDelegate(&call, instance), static_cast<CallResult>(ErrNoComponent));
    EXPECT_EQ(ReleaseComponentInstance(instance), ErrNoComponent);
    SetInstanceStorage(instance, made_up_record);
    // Null although storage was just set: setting it on something that is not open has no effect.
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
  // The last 36 bytes hold the trailer that leads to the resource fork, so cutting 100 removes it
  // whole.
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
