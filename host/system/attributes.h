// What the host says of itself, and what components have told it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/services.h"

namespace ferrolink::host {

struct SystemProfile {
  std::map<FourCharTag, int32_t> attributes;
  std::map<FourCharTag, uint8_t> preferences;
  uint32_t sound_version = 0;

  std::vector<uint32_t> version_conflicts;  // The reason given for each.
  std::string last_debug_text;
};

// A test may change it to play another host.
SystemProfile& TheSystemProfile();

}  // namespace ferrolink::host
