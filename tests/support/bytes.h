// Building stored data by hand, and repeatable noise.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "frame/records/numbers.h"

namespace ferrolink::test {

using Bytes = std::vector<uint8_t>;

//   const Bytes chunk = ByteWriter().Big32(12).Tag("frma"_tag).Add(body);
class ByteWriter {
 public:
  ByteWriter& Byte(uint32_t value) { return Little(value, 1); }
  ByteWriter& Big16(uint32_t value) { return Byte(value >> 8).Byte(value); }
  ByteWriter& Big32(uint32_t value) { return Big16(value >> 16).Big16(value); }
  ByteWriter& Tag(FourCharTag tag) { return Big32(tag); }
  ByteWriter& Little16(uint32_t value) { return Little(value, 2); }
  ByteWriter& Little32(uint32_t value) { return Little(value, 4); }
  ByteWriter& Little64(uint64_t value) { return Little(value, 8); }
  ByteWriter& Zeros(size_t count) { return Add(Bytes(count)); }
  ByteWriter& Text(std::string_view text) { return Add(Bytes(text.begin(), text.end())); }
  ByteWriter& Add(std::initializer_list<uint8_t> bytes) { return Add(std::span(bytes)); }
  ByteWriter& Add(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) bytes_.push_back(byte);
    return *this;
  }

  size_t Size() const { return bytes_.size(); }
  const Bytes& Get() const { return bytes_; }
  operator Bytes() const { return bytes_; }

 private:
  ByteWriter& Little(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(value >> 8 * i));
    return *this;
  }

  Bytes bytes_;
};

// A zlib stream (RFC 1950) of one stored block: the data as they are, at most 65535 bytes of them.
inline Bytes StoredZlib(const Bytes& data) {
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  const auto size = static_cast<uint16_t>(data.size());
  return ByteWriter()
      .Byte(0x78)
      .Byte(0x01)
      .Byte(1)
      .Little16(size)
      .Little16(~size & 0xFFFF)
      .Add(data)
      .Big32(b << 16 | a);
}

// The first `length` bytes of a frame that begins with a flag byte and a 24-bit big-endian length, as
// Animation and Graphics frames do. With `length_fits` the length says what is left.
inline Bytes CutFrame(const Bytes& frame, size_t length, bool length_fits) {
  Bytes cut(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(std::min(length, frame.size())));
  for (size_t i = 1; length_fits && i < std::min<size_t>(cut.size(), 4); ++i)
    cut[i] = static_cast<uint8_t>(length >> 8 * (3 - i));
  return cut;
}

// The same numbers on every build, which the standard distributions do not promise.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : state_(seed) {}

  uint32_t Next() {
    state_ = state_ * 6364136223846793005 + 1442695040888963407;
    return static_cast<uint32_t>(state_ >> 32);
  }
  int Below(int limit) { return static_cast<int>(uint64_t{Next()} * static_cast<uint32_t>(limit) >> 32); }
  int Between(int lowest, int highest) { return lowest + Below(highest - lowest + 1); }
  Bytes Noise(size_t count) {
    Bytes bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(Next() >> 24);
    return bytes;
  }

 private:
  uint64_t state_;
};

}  // namespace ferrolink::test
