#pragma once

#include <filesystem>

#include "tests/support/bytes.h"

namespace ferrolink::test {

// Red, green and blue bytes, top row first. Empty when the file is no picture, or one whose chunks a strict
// reader refuses.
Bytes ReadPNG(const std::filesystem::path& path);

}  // namespace ferrolink::test
