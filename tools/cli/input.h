// The files that commands read whole.
#pragma once

#include <string>
#include <vector>

#include "frame/records/numbers.h"

namespace ferrolink::cli {

// Throws a `Failure` that names the file when it cannot be read, or is longer than a component can be told.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// In bytes. Throws a `Failure` that names the file, in the words of the importers for a missing one.
uint64_t InputFileSize(const std::string& path);

}  // namespace ferrolink::cli
