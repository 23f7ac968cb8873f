#pragma once

#include "frame/byte_reader.h"

namespace ferrolink {

enum class BitOrder { kMostSignificantFirst, kLeastSignificantFirst };

// Reads bit fields and never touches a byte past its end. Zeros follow the data, so a decoder can read a
// whole code and ask `RanShort` afterwards.
template <BitOrder kOrder>
class BitReader {
 public:
  BitReader() = default;
  explicit BitReader(ByteSpan bytes) : data_(bytes.data()), size_(bytes.size()) {}

  uint64_t Position() const { return position_; }
  void Seek(uint64_t position) { position_ = position; }
  int64_t Remaining() const { return static_cast<int64_t>(size_) * 8 - static_cast<int64_t>(position_); }
  bool RanShort() const { return Remaining() < 0; }

  // The next 0 to 32 bits.
  uint32_t Peek(int count) const {
    const uint64_t window = Window();
    const int used = static_cast<int>(position_ % 8);
    if constexpr (kOrder == BitOrder::kMostSignificantFirst) {
      return static_cast<uint32_t>(Swap64(window) << used >> 32 >> (32 - count));
    } else {
      return static_cast<uint32_t>(window >> used & ((uint64_t{1} << count) - 1));
    }
  }

  void Skip(int count) { position_ += count; }

  uint32_t Read(int count) {
    const uint32_t bits = Peek(count);
    Skip(count);
    return bits;
  }

  bool ReadFlag() { return Read(1) != 0; }

 private:
  // The eight bytes from the current one on, the first lowest.
  uint64_t Window() const {
    const auto first = static_cast<size_t>(position_ / 8);
    if (first + sizeof(uint64_t) <= size_) [[likely]] {
      return LoadLittle64(data_ + first);
    }
    uint64_t window = 0;
    for (size_t i = size_; i > first; --i) window = window << 8 | data_[i - 1];
    return window;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint64_t position_ = 0;
};

}  // namespace ferrolink
