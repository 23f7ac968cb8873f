// A component file whose fork is whole but whose records are cut short: the library reads no further than
// the blocks that the host gives it.
#include <gtest/gtest.h>

#include "frame/guards.h"
#include "frame/host_version.h"
#include "frame/own_resources.h"
#include "host/components/host_component.h"
#include "host/system/attributes.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

constexpr int16_t kShortInfo = 1, kWholeInfo = 2;

struct Holder : host::HostComponent {
  static constexpr auto Methods() { return std::array<host::MethodEntry, 0>{}; }
};
const Component kHolder = host::RegisterHostComponent<Holder>("test"_tag, "dmgd"_tag, "");

// The holder's own file: one codec information record cut short, one whole, and a cut version.
ResourceFile DamagedFile() {
  std::vector<uint8_t> whole(sizeof(CodecInfoRecord));
  whole[0] = 4;
  std::ranges::copy(std::string_view("Test"), &whole[1]);
  host::ResourceFork fork;
  fork.resources = {{kCodecInfoResourceType, kShortInfo, 0, "", std::vector<uint8_t>(10)},
                    {kCodecInfoResourceType, kWholeInfo, 0, "", whole},
                    {kVersionResourceType, 1, 0, "", {0x05, 0x01}}};
  return host::AddResourceFile(std::move(fork), nullptr);
}

// The holder takes the file for the length of a test only, so that it does not count among the library's
// components elsewhere.
class DamagedResources : public testing::Test {
 protected:
  void SetUp() override {
    static const ResourceFile file = DamagedFile();
    host::RegistrationOf(kHolder)->file = file;
    holder_ = test::Open("test"_tag, "dmgd"_tag);
  }
  void TearDown() override {
    holder_.reset();
    host::RegistrationOf(kHolder)->file = kNoResourceFile;
  }

  host::UniqueInstance holder_;
};

TEST_F(DamagedResources, CodecInformationThatIsCutShortIsMissing) {
  ASSERT_TRUE(holder_);
  CodecInfoRecord info = {};
  info.version = 7;
  Handle cache = nullptr;
  EXPECT_EQ(LoadCodecInfo(holder_.get(), kShortInfo, &info), ErrCodecInfoMissing);
  EXPECT_EQ(CopyCodecInfo(holder_.get(), kShortInfo, cache, &info), ErrCodecInfoMissing);
  EXPECT_EQ(cache, nullptr);
  EXPECT_EQ(info.version, 7);

  EXPECT_EQ(LoadCodecInfo(holder_.get(), kWholeInfo, &info), ResultOK);
  EXPECT_STREQ(reinterpret_cast<const char*>(info.type_name), "\x04Test");
  info = {};
  EXPECT_EQ(CopyCodecInfo(holder_.get(), kWholeInfo, cache, &info), ResultOK);
  EXPECT_STREQ(reinterpret_cast<const char*>(info.type_name), "\x04Test");
  FreeMovableBlock(cache);
}

TEST_F(DamagedResources, AVersionThatIsCutShortCannotBeRead) {
  ASSERT_TRUE(holder_);
  host::SystemProfile& profile = host::TheSystemProfile();
  const AtScopeEnd restore([&profile, saved = profile] { profile = saved; });
  profile.attributes[kHostVersionAttribute] = 0x05018000;
  profile.preferences[kNotifyPreference] = 0;
  const ResourceFile file = OpenOwnResourceFile(holder_.get());
  EXPECT_EQ(CheckHostVersion(kHostVersionAttribute), HostVerdict::kTellTheUser);
  CloseOwnResourceFile(file);
}

// A version resource that holds its word and nothing more is whole enough.
TEST_F(DamagedResources, AVersionOfOnlyItsWordIsRead) {
  host::SystemProfile& profile = host::TheSystemProfile();
  const AtScopeEnd restore([&profile, saved = profile] { profile = saved; });
  profile.attributes[kHostVersionAttribute] = 0x05018000;
  profile.preferences[kNotifyPreference] = 0;
  host::ResourceFork fork;
  fork.resources = {{kVersionResourceType, 1, 0, "", {0x05, 0x01, 0x80, 0x00}}};
  static const ResourceFile bare = host::AddResourceFile(std::move(fork), nullptr);
  const ResourceFile file = host::OpenResourceFile(bare);
  EXPECT_EQ(CheckHostVersion(kHostVersionAttribute), HostVerdict::kCompatible);
  host::CloseResourceFile(file);
}

// Loading one of the library's resources leaves the caller's resource file selected: here the holder's.
TEST_F(DamagedResources, TheCallersResourceFileStaysSelected) {
  ASSERT_TRUE(holder_);
  const ResourceFile file = OpenOwnResourceFile(holder_.get());
  const host::UniqueInstance codec = test::Open(kImageDecompressorType, "msvc"_tag);
  Handle loaded = nullptr;
  EXPECT_EQ(LoadOwnResource(codec.get(), kCodecInfoResourceType, -19067, loaded), ResultOK);
  EXPECT_EQ(CurrentResourceFile(), file);
  FreeMovableBlock(loaded);
  CloseOwnResourceFile(file);
}

}  // namespace
}  // namespace ferrolink
