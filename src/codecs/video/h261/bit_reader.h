#pragma once

#include "frame/byte_reader.h"

namespace ferrolink::h261 {

// Reads a picture as big-endian 32-bit words, with zeros after the data. Unlike `BitReader` it fetches no
// word before a bit of it is looked at: a caller that gives no size vouches for the picture alone.
class H261BitReader {
 public:
  static constexpr int kWordBits = 32;
  static constexpr size_t kWordBytes = 4;

  H261BitReader() = default;
  explicit H261BitReader(ByteSpan data) : data_(data) {}

  size_t BytesFetched() const { return fetched_; }
  int64_t Remaining() const {
    return (static_cast<int64_t>(data_.size()) - static_cast<int64_t>(fetched_)) * 8 + count_;
  }
  bool RanShort() const { return Remaining() < 0; }

  // The next 1 to 32 bits.
  uint32_t Peek(int count) {
    if (count_ < count) Fetch();
    return static_cast<uint32_t>(held_ >> kWordBits) >> (kWordBits - count);
  }

  // Takes bits that `Peek` has shown.
  void Consume(int count) {
    held_ <<= count;
    count_ -= count;
  }

  uint32_t Read(int count) {
    const uint32_t bits = Peek(count);
    Consume(count);
    return bits;
  }

 private:
  void Fetch() {
    uint32_t word = 0;
    if (fetched_ + kWordBytes <= data_.size()) [[likely]] {
      word = LoadBig32(data_.data() + fetched_);
    } else {
      for (size_t at = fetched_; at < fetched_ + kWordBytes; ++at)
        word = word << 8 | (at < data_.size() ? data_[at] : 0);
    }
    fetched_ += kWordBytes;
    held_ |= uint64_t{word} << (kWordBits - count_);
    count_ += kWordBits;
  }

  ByteSpan data_;
  size_t fetched_ = 0;
  uint64_t held_ = 0;  // The next bit is the highest.
  int count_ = 0;
};

}  // namespace ferrolink::h261
