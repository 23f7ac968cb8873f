#include "frame/host_version.h"

#include <cstdlib>

#include "frame/host_services.h"

namespace ferrolink {
namespace {

// The fields of a version word.
constexpr uint32_t kReleaseMask = 0xFFFF0000;
constexpr uint32_t kPatchMask = 0x000F0000;
constexpr int kPatchShift = 16;
constexpr uint32_t kStageMask = 0x0000FF00;
constexpr uint32_t kReleaseAndStageMask = 0xFFFFF000;

constexpr uint32_t kStageDevelopment = 0x2000;
constexpr uint32_t kStageAlpha = 0x4000;
constexpr uint32_t kStageFinal = 0x8000;

constexpr int32_t kOldestHost = 0x05000000;
constexpr int32_t kLastHostWithoutPreference = 0x05004000;

constexpr int16_t kFileVersionResource = 1;
constexpr uint32_t kConflictReason = 8;

bool IsPreRelease(uint32_t version) { return (version & kStageMask) != kStageFinal; }

bool IsFirstDevelopmentBuild(uint32_t version) { return (version & ~kReleaseMask) == kStageDevelopment; }

bool LeadsToOldestHost(uint32_t version) {
  return (version & kReleaseMask) == kOldestHost && (version & (kStageDevelopment | kStageAlpha)) != 0;
}

bool AreNeighbouringPatches(uint32_t a, uint32_t b) {
  const auto patch = [](uint32_t version) { return static_cast<int>((version & kPatchMask) >> kPatchShift); };
  return ((a ^ b) & ~kPatchMask) == 0 && std::abs(patch(a) - patch(b)) == 1;
}

bool HostWantsToBeTold(FourCharTag version_attribute) {
  int32_t version = 0;
  if (QuerySystemAttribute(version_attribute, &version) || version <= kLastHostWithoutPreference) return true;
  uint8_t wanted = 1;
  return QueryHostPreference(kNotifyPreference, &wanted) == ResultOK && wanted;
}

bool HostIsCompatible(FourCharTag version_attribute) {
  int32_t host_version = 0;
  if (QuerySystemAttribute(version_attribute, &host_version)) return false;
  const Handle file_version = LoadResourceByType(kVersionResourceType, kFileVersionResource);
  // A version resource too short for its word comes from a damaged file, and is unreadable.
  return file_version && *file_version && MovableBlockSize(file_version) >= sizeof(int32_t) &&
         VersionsAreCompatible(LoadNative<int32_t>(*file_version), host_version);
}

}  // namespace

bool VersionsAreCompatible(int32_t file_version, int32_t host_version) {
  if (IsFirstDevelopmentBuild(file_version) || IsFirstDevelopmentBuild(host_version)) return true;
  const bool both_pre_release = IsPreRelease(file_version) && IsPreRelease(host_version) &&
                                !AreNeighbouringPatches(file_version, host_version);
  if (!both_pre_release) return host_version >= kOldestHost;
  return (LeadsToOldestHost(file_version) && LeadsToOldestHost(host_version)) ||
         ((file_version ^ host_version) & kReleaseAndStageMask) == 0;
}

HostVerdict CheckHostVersion(FourCharTag version_attribute) {
  const bool tell_host = HostWantsToBeTold(version_attribute);
  if (HostIsCompatible(version_attribute)) return HostVerdict::kCompatible;
  if (!tell_host) return HostVerdict::kTellTheUser;
  NotifyHostOfVersionConflict(0, 0, 0, kConflictReason);
  return HostVerdict::kHostWasTold;
}

}  // namespace ferrolink
