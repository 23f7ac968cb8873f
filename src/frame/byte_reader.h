// The way outside data are read: check once for each code or run, then let a tight loop go.
#pragma once

#include <span>

#include "frame/records/byte_order.h"
#include "frame/records/result_codes.h"

namespace ferrolink {

using ByteSpan = std::span<const uint8_t>;

// Never reads past its end. A read that does not fit gives zero or an empty span, takes all that is left
// and is remembered, so a header can be read field by field and `RanShort` asked once.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* begin, const uint8_t* end) : next_(begin), end_(end) {}
  explicit ByteReader(ByteSpan bytes) : ByteReader(bytes.data(), bytes.data() + bytes.size()) {}

  const uint8_t* Position() const { return next_; }
  size_t Remaining() const { return static_cast<size_t>(end_ - next_); }
  ByteSpan Rest() const { return {next_, Remaining()}; }
  bool Has(size_t count) const { return count <= Remaining(); }
  bool AtEnd() const { return next_ == end_; }
  bool RanShort() const { return ran_short_; }

  ByteSpan Take(size_t count) {
    const uint8_t* taken = next_;
    return Skip(count) ? ByteSpan{taken, count} : ByteSpan{};
  }

  bool Skip(size_t count) {
    if (!Has(count)) [[unlikely]] {
      next_ = end_;
      ran_short_ = true;
      return false;
    }
    next_ += count;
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
    const uint8_t* from = next_;
    return Skip(sizeof(T)) ? LoadNative<T>(from) : T{};
  }

 private:
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool ran_short_ = false;
};

}  // namespace ferrolink
