#pragma once

#include "frame/records/numbers.h"

namespace ferrolink {

enum class HostVerdict { kCompatible, kHostWasTold, kTellTheUser };

// Whether a library of one version word runs on a host of the other.
bool VersionsAreCompatible(int32_t file_version, int32_t host_version);

// Compares the host's version with that of the current resource file, which must be the library's own.
HostVerdict CheckHostVersion(FourCharTag version_attribute);

}  // namespace ferrolink
