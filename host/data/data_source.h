// Reads the bytes of a file or a block.
#pragma once

#include <fstream>
#include <vector>

#include "host/data/references.h"

namespace ferrolink::host {

class DataSource {
 public:
  // Of files, only regular ones open: a device or a pipe might never answer.
  ResultCode Open(const DataLocation& location);
  bool IsOpen() const { return location_.block || file_.is_open(); }

  uint64_t Size() const;
  uint64_t AvailableSize() const;

  // `ErrEndOfFile` for a range that passes the end, `ErrDataOutOfRange` for one that has not all arrived.
  ResultCode CheckRange(uint64_t offset, uint64_t count) const;
  ResultCode Read(uint64_t offset, std::span<uint8_t> destination);

 private:
  ResultCode ReadFile(uint64_t offset, std::span<uint8_t> destination);
  ResultCode ReadThroughWindow(uint64_t offset, std::span<uint8_t> destination);

  DataLocation location_;
  std::filebuf file_;
  uint64_t file_size_ = 0;
  std::vector<uint8_t> window_;  // Importers read a few bytes at a time.
  uint64_t window_offset_ = 0;
};

}  // namespace ferrolink::host
