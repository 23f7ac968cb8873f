/*
 * Reads a whole file into memory, asking its size first so that the buffer is allocated once.
 */
#include "tools/cli/input.h"

#include <filesystem>
#include <fstream>

#include "tools/cli/console.h"

namespace ferrolink::cli {

uint64_t InputFileSize(const std::string& path) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  if (error == std::errc::no_such_file_or_directory) Check(ErrFileNotFound, path);
  if (error) throw Failure(path + ": cannot read: " + error.message());
  return size;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  const uint64_t size = InputFileSize(path);
  // Checked before the buffer is made, so a huge file costs no memory.
  if (size > INT32_MAX) throw Failure(path + ": the file is too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::ifstream file(path, std::ios::binary);
  // A file that has shrunk since it was measured gives a short read and fails here; an empty one
  // passes.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes))) Check(ErrFileUnreadable, path);
  return bytes;
}

}  // namespace ferrolink::cli
