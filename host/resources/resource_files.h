// The component files that the host has loaded, as the resource services see them.
#pragma once

#include <span>
#include <string>

#include "host/resources/resource_fork.h"
#include "host/services.h"
#include "host/system/os.h"

namespace ferrolink::host {

// All zero for none.
struct ResourceReference {
  static constexpr size_t kStoredBytes = 6;

  FourCharTag type = 0;
  int16_t id = 0;

  static ResourceReference Load(const uint8_t* stored) {
    return {LoadBig32(stored), static_cast<int16_t>(LoadBig16(stored + sizeof(FourCharTag)))};
  }
  bool operator==(const ResourceReference&) const = default;
};

// The file stays known, and its library loaded, for as long as the host runs.
ResourceFile AddResourceFile(ResourceFork fork, os::Library library);

// Opening makes the file current. Its last close frees the resources that are loaded and not detached.
ResourceFile OpenResourceFile(ResourceFile file);
ResultCode CloseResourceFile(ResourceFile file);

// Null or empty for what is not there.
const ResourceFork* ForkOf(ResourceFile file);
const Resource* FindResource(ResourceFile file, ResourceReference reference);
std::string ResourceText(ResourceFile file, ResourceReference reference);

// The function whose exported name the `dlle` resource holds.
os::Entry FindExport(ResourceFile file, ResourceReference name);

// The resource's bytes as components get them: codec information and versions in native order.
std::vector<uint8_t> NativeResourceData(const Resource& resource);

}  // namespace ferrolink::host
