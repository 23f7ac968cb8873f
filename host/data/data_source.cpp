/*
 * Reads ranges of bytes from a block in memory or from a file behind one interface. Open comes
 * first; Read then has CheckRange test the range, and copies from the block or turns to the file.
 * File reads below 4096 bytes go through a window kept in memory, larger ones straight to the
 * file. A DataArrival for the same location limits what can be read, but not Size.
 */
#include "host/data/data_source.h"

#include <algorithm>

#include "host/data/arrival.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

// Small enough that skipping from one chunk header to the next does not read the chunks.
constexpr size_t kWindowBytes = 4096;

}  // namespace

ResultCode DataSource::Open(const DataLocation& location) {
  *this = {};
  location_ = location;
  if (location.block) return ResultOK;

  std::error_code problem;
  const std::filesystem::file_status status = std::filesystem::status(location.file, problem);
  if (status.type() == std::filesystem::file_type::not_found) return ErrFileNotFound;
  if (!is_regular_file(status)) return ErrFileUnreadable;
  // The window does the buffering. This precedes the opening because a later change of buffer may
  // have no effect.
  file_.pubsetbuf(nullptr, 0);
  if (!file_.open(location.file, std::ios::in | std::ios::binary)) return ErrFileUnreadable;
  file_size_ = std::max<std::streamoff>(file_.pubseekoff(0, std::ios::end), 0);
  return ResultOK;
}

uint64_t DataSource::Size() const {
  if (!location_.block) return file_size_;
  return IsMovableBlock(location_.block) ? BytesOf(location_.block).size() : 0;
}

uint64_t DataSource::AvailableSize() const {
  const DataArrival* arrival = DataArrival::Of(location_);
  return arrival ? std::min(arrival->available, Size()) : Size();
}

ResultCode DataSource::CheckRange(uint64_t offset, uint64_t count) const {
  const uint64_t size = Size();
  // Subtracting avoids an overflow that offset + count could have. With size 100, offset 90 and
  // count 20, 20 exceeds the remaining 10.
  if (offset > size || count > size - offset) return ErrEndOfFile;
  const DataArrival* arrival = DataArrival::Of(location_);
  return arrival && offset + count > arrival->available ? ErrDataOutOfRange : ResultOK;
}

ResultCode DataSource::Read(uint64_t offset, std::span<uint8_t> destination) {
  if (const ResultCode error = CheckRange(offset, destination.size())) return error;
  if (destination.empty()) return ResultOK;
  if (location_.block) {
    // The handle is dereferenced at each read, since its block may have moved.
    std::memmove(destination.data(), *location_.block + offset, destination.size());
    return ResultOK;
  }
  return destination.size() < kWindowBytes ? ReadThroughWindow(offset, destination)
                                           : ReadFile(offset, destination);
}

ResultCode DataSource::ReadFile(uint64_t offset, std::span<uint8_t> destination) try {
  const auto position = static_cast<std::streamoff>(offset);
  const auto count = static_cast<std::streamsize>(destination.size());
  const bool read = file_.pubseekoff(position, std::ios::beg) == position &&
                    file_.sgetn(reinterpret_cast<char*>(destination.data()), count) == count;
  return read ? ResultOK : ErrFileUnreadable;
} catch (const std::ios::failure&) {
  return ErrFileUnreadable;
}

ResultCode DataSource::ReadThroughWindow(uint64_t offset, std::span<uint8_t> destination) {
  if (offset < window_offset_ || offset + destination.size() > window_offset_ + window_.size()) {
    window_offset_ = offset;
    // Shorter near the end: at offset 9000 of 10000 bytes it holds 1000. CheckRange has made sure
    // that the request still fits.
    window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindowBytes, file_size_ - offset)));
    if (const ResultCode error = ReadFile(offset, window_)) {
      // Emptied so that later reads do not take the bytes of a failed read for file contents.
      window_.clear();
      return error;
    }
  }
  std::memcpy(destination.data(), window_.data() + (offset - window_offset_), destination.size());
  return ResultOK;
}

}  // namespace ferrolink::host
