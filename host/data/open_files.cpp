// Files that a component reads from their start, without a data handler.
#include <algorithm>
#include <map>

#include "host/data/data_source.h"
#include "host/data/urls.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

struct OpenFile {
  DataSource source;
  uint64_t position = 0;
};

std::map<int16_t, OpenFile> open_files;  // No file has the number 0.

}  // namespace

ResultCode OpenSpecifiedFile(const FileLocation* file, uint8_t permission, int16_t* open_file) {
  if (!file || !open_file) return ErrBadParameter;
  *open_file = 0;
  if (permission != kReadPermission) return ErrBadParameter;
  // With INT16_MAX files open every positive number is taken, and the search for a free one below
  // would run past the type's range.
  if (open_files.size() == INT16_MAX || !BeginAllocation()) return ErrOutOfMemory;
  OpenFile opened;
  // A failure here leaves the caller's number at 0 and adds nothing to the map.
  if (const ResultCode error = opened.source.Open({.file = AbsolutePath(file->path)})) return error;
  *open_file = 1;
  while (open_files.contains(*open_file)) ++*open_file;
  // The number is the lowest free one: with 1 and 3 open, the new file becomes 2.
  open_files.emplace(*open_file, std::move(opened));
  return ResultOK;
}

ResultCode ReadFileBytes(int16_t open_file, int32_t* count, void* destination) {
  const auto found = open_files.find(open_file);
  if (found == open_files.end() || !count || *count < 0 || !destination) return ErrBadParameter;
  auto& [source, position] = found->second;
  // The count drops to 0 first, so that a failed read reports no bytes.
  const auto wanted = static_cast<size_t>(std::exchange(*count, 0));
  // With 20 bytes wanted and 10 left, 10 are read and counted, and the result is still
  // `ErrEndOfFile`.
  const auto there = static_cast<size_t>(std::min<uint64_t>(wanted, source.Size() - position));
  if (const ResultCode error = source.Read(position, {static_cast<uint8_t*>(destination), there}))
    return error;
  // Moves only after a successful read, so a failed one can be repeated from the same place.
  position += there;
  *count = static_cast<int32_t>(there);
  return there < wanted ? ErrEndOfFile : ResultOK;
}

ResultCode CloseFileReference(int16_t open_file) {
  return open_files.erase(open_file) ? ResultOK : ErrBadParameter;
}

}  // namespace ferrolink::host
