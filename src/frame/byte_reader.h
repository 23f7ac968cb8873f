// The way outside data are read: check once for each code or run, then let a tight loop go.
#pragma once

#include <span>

#include "frame/records/byte_order.h"
#include "frame/records/result_codes.h"

namespace ferrolink {

using ByteSpan = std::span<const uint8_t>;

// Never reads past its end. A read that does not fit gives zero or an empty span, takes all that is left
// and is remembered, so a header can be read field by field and `RanShort` asked once.
//
// The place is kept as a count from the start rather than as a second moving pointer: through a series of
// inlined reads the compiler then folds each bound to a constant where it can, as the checks it makes of
// array bounds need, which a difference of two moving pointers is not folded in time for.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* begin, const uint8_t* end)
      : begin_(begin), size_(static_cast<size_t>(end - begin)) {}
  explicit ByteReader(ByteSpan bytes) : begin_(bytes.data()), size_(bytes.size()) {}

  const uint8_t* Position() const { return begin_ + at_; }
  size_t Remaining() const { return size_ - at_; }
  ByteSpan Rest() const { return {Position(), Remaining()}; }
  bool Has(size_t count) const { return count <= Remaining(); }
  bool AtEnd() const { return at_ == size_; }
  bool RanShort() const { return ran_short_; }

  ByteSpan Take(size_t count) {
    const uint8_t* taken = Position();
    return Skip(count) ? ByteSpan{taken, count} : ByteSpan{};
  }

  bool Skip(size_t count) {
    if (!Has(count)) [[unlikely]] {
      at_ = size_;
      ran_short_ = true;
      return false;
    }
    at_ += count;
    return true;
  }

  uint8_t Byte() { return Read<uint8_t>(); }
  uint16_t Little16() { return Read<uint16_t>(); }
  uint32_t Little32() { return Read<uint32_t>(); }
  uint64_t Little64() { return Read<uint64_t>(); }
  uint16_t Big16() { return Swap16(Little16()); }
  uint32_t Big32() { return Swap32(Little32()); }

  // A number or a record in native order.
  template <class T>
  T Read() {
    const uint8_t* from = Position();
    return Skip(sizeof(T)) ? LoadNative<T>(from) : T{};
  }

 private:
  const uint8_t* begin_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;  // Never beyond `size_`.
  bool ran_short_ = false;
};

}  // namespace ferrolink
