#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "tests/support/bytes.h"
#include "tests/support/temporary_folder.h"

namespace ferrolink::test {

std::filesystem::path LibraryPath();

// A file or folder among the sample files; nothing when the samples are not on this machine.
std::optional<std::filesystem::path> SamplePath(const std::filesystem::path& name);

// Empty when the file cannot be read.
Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace ferrolink::test

// Declares the path `variable`, or skips the test when there are no samples.
#define FERROLINK_SAMPLE_OR_SKIP(variable, name)                                               \
  if (!ferrolink::test::SamplePath(name)) GTEST_SKIP() << "FERROLINK_SAMPLES names no folder"; \
  const std::filesystem::path variable = *ferrolink::test::SamplePath(name)
