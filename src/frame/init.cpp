// The init procedure, which the host runs once after loading the file.
#include <algorithm>

#include "frame/host_services.h"
#include "frame/host_version.h"
#include "frame/os.h"

namespace ferrolink {
namespace {

constexpr char kMessageTitle[] = "Cinevoxel";
constexpr int16_t kMessageList = -19067;
constexpr int16_t kFailedToLoadItem = 1;
constexpr int16_t kVersionsDifferItem = 3;

// The list is reached through the host. Without a host, this is what it would have said.
constexpr char kMessageWithoutHost[] =
    "Cinevoxel Ferrolink failed to load because the versions of Cinevoxel and Cinevoxel Ferrolink do not "
    "match.";

void ShowLoadFailure() {
  uint8_t message[kPascalTextBytes] = {};
  uint8_t reason[kPascalTextBytes] = {};
  LoadIndexedString(message, kMessageList, kFailedToLoadItem);
  LoadIndexedString(reason, kMessageList, kVersionsDifferItem);
  const size_t added = std::min<size_t>(reason[0], kPascalTextBytes - 1 - message[0]);
  CopyBytes(reason + 1, message + 1 + message[0], added);
  message[0] += added;
  PascalToCTextInPlace(message);
  os::ShowWarning(kMessageTitle, message[0] ? reinterpret_cast<const char*>(message) : kMessageWithoutHost);
}

}  // namespace

FERROLINK_EXPORT int16_t NINI_Proc() {
  int32_t host_version = 0;
  if (QuerySystemAttribute(kHostVersionAttribute, &host_version) == ResultOK) {
    RegisterComponentsFromResourceFile(CurrentResourceFile(), /*for_all_applications=*/true);
    if (CheckHostVersion(kHostVersionAttribute) != HostVerdict::kTellTheUser) return ResultOK;
  }
  ShowLoadFailure();
  return ResultOK;
}

}  // namespace ferrolink
