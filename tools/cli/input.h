// The files that commands read whole.
#pragma once

#include <string>
#include <vector>

#include "frame/records/numbers.h"

namespace ferrolink::cli {

// Throws a `Failure` that names the file when it cannot be read, or is longer than a component can be told.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

}  // namespace ferrolink::cli
