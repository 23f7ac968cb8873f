#include "frame/host_version.h"

#include <gtest/gtest.h>

#include "frame/guards.h"
#include "host/registry/registry.h"
#include "host/system/attributes.h"

namespace ferrolink {
namespace {

TEST(HostVersion, CompatibilityOfVersionWords) {
  const struct {
    int32_t file, host;
    bool compatible;
  } cases[] = {
      {0x05018000, 0x05018000, true},
      {0x05018000, 0x06008000, true},
      {0x05018000, 0x04108000, false},
      {0x05018000, 0x05000000, true},   // The oldest host, itself a pre-release, with a release,
      {0x05018000, 0x04FF8000, false},  // and the release just before it.
      {0x05018000, 0x04102000, true},   // A first development build goes with anything,
      {0x05018000, 0x04102001, false},  // but a later one is judged like any other host.
      {0x05016001, 0x05026001, true},   // Neighbouring patches count as releases,
      {0x05016001, 0x05026003, false},  // when they agree in all else.
      {0x04106001, 0x04106001, true},   // The same pre-release is no neighbour, but agrees with itself.
      {0x05016001, 0x05036001, false},  // Other pre-releases agree down to the stage, in its high half...
      {0x05016001, 0x05016007, true},
      {0x05016001, 0x05016101, true},
      {0x05016001, 0x05014001, false},
      {0x05016001, 0x05017001, false},                        // its lowest bit as well,
      {0x05019000, 0x05039000, false},                        // any stage but the final one,
      {0x05006001, 0x05004003, true},                         // ...except on the way to 5.0,
      {0x05006001, 0x05002001, true},                         // a development build as well as an alpha.
      {0x05002000, 0x04108000, true},                         // The file's first development build too.
      {0x05018000, static_cast<int32_t>(0x85018000), false},  // Words compare signed.
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionsAreCompatible(c.file, c.host), c.compatible) << std::hex << c.file << " on " << c.host;
  }
}

TEST(HostVersion, WhoIsToldOfAConflict) {
  host::SystemProfile& profile = host::TheSystemProfile();
  const AtScopeEnd restore([&profile, saved = profile] { profile = saved; });
  const struct {
    int32_t host;
    std::optional<uint8_t> preference;
    bool file_version_readable;
    HostVerdict verdict;
  } cases[] = {
      {0x05018000, 0, true, HostVerdict::kCompatible},
      {0x06008000, std::nullopt, true, HostVerdict::kCompatible},
      {0x04108000, 0, true, HostVerdict::kHostWasTold},   // Too old to be asked for its preference.
      {0x05004000, 0, false, HostVerdict::kHostWasTold},  // The last of those.
      {0x05018000, 1, false, HostVerdict::kHostWasTold},
      {0x05018000, 0, false, HostVerdict::kTellTheUser},
      {0x05018000, std::nullopt, false, HostVerdict::kTellTheUser},
  };
  for (const auto& c : cases) {
    profile.attributes[kHostVersionAttribute] = c.host;
    profile.preferences.clear();
    if (c.preference) profile.preferences[kNotifyPreference] = *c.preference;
    profile.version_conflicts.clear();
    const ResourceFile file = OpenOwnResourceFile(host::FindFirstComponent("dtcp"_tag, "mrql"_tag));
    if (!c.file_version_readable) SelectResourceFile(kNoResourceFile);
    EXPECT_EQ(CheckHostVersion(kHostVersionAttribute), c.verdict) << std::hex << c.host;
    // The reason is a version conflict.
    EXPECT_EQ(profile.version_conflicts,
              c.verdict == HostVerdict::kHostWasTold ? std::vector<uint32_t>{8} : std::vector<uint32_t>{});
    CloseOwnResourceFile(file);
  }
}

}  // namespace
}  // namespace ferrolink
