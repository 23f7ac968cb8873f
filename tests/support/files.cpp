/*
 * Finds the library and the sample files for tests, and moves whole files to and from byte
 * vectors.
 */
#include "tests/support/files.h"

#include <cstdlib>
#include <fstream>

#include "host/loader/loader.h"

namespace ferrolink::test {

std::filesystem::path LibraryPath() { return host::DefaultLibraryPath(); }

std::optional<std::filesystem::path> SamplePath(const std::filesystem::path& name) {
  const char* named = std::getenv("FERROLINK_SAMPLES");
  const std::filesystem::path folder = named ? named : "../shared/samples";
  // Only the folder is tested, so the path returned may name a file that does not exist.
  if (!std::filesystem::is_directory(folder)) return std::nullopt;
  return folder / name;
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  // This overload reports failure through `error` instead of throwing; its result is no size then,
  // so 0 is used.
  const auto size = std::filesystem::file_size(path, error);
  Bytes bytes(error ? 0 : static_cast<size_t>(size));
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
  return bytes;
}

void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

}  // namespace ferrolink::test
