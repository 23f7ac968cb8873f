#pragma once

#include "frame/bit_reader.h"
#include "tests/support/bytes.h"

namespace ferrolink::test {

// The counterpart of `BitReader`. Zeros fill the last byte.
template <BitOrder kOrder>
class BitWriter {
 public:
  BitWriter& Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) PutBit(value >> (kMostFirst ? count - 1 - i : i) & 1);
    return *this;
  }

  // A code as a table prints it, the first bit first.
  BitWriter& Code(std::string_view bits) {
    for (const char bit : bits) PutBit(bit == '1');
    return *this;
  }

  size_t Size() const { return size_; }  // In bits.
  const Bytes& Get() const { return bytes_; }

 private:
  static constexpr bool kMostFirst = kOrder == BitOrder::kMostSignificantFirst;

  void PutBit(bool bit) {
    const size_t place = size_++ % 8;
    if (place == 0) bytes_.push_back(0);
    bytes_.back() |= bit << (kMostFirst ? 7 - place : place);
  }

  Bytes bytes_;
  size_t size_ = 0;
};

}  // namespace ferrolink::test
