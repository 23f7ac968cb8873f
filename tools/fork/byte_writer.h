#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ferrolink::fork {

using Bytes = std::vector<std::uint8_t>;

// Appends big-endian fields. A number keeps its low bits; whoever reads it from a source checks its range.
class ByteWriter {
 public:
  void U8(std::uint64_t value) { Number(value, 1); }
  void U16(std::uint64_t value) { Number(value, 2); }
  void U24(std::uint64_t value) { Number(value, 3); }
  void U32(std::uint64_t value) { Number(value, 4); }

  void Append(std::span<const std::uint8_t> data) {
    for (const std::uint8_t byte : data) U8(byte);
  }

  void Characters(std::string_view text) {
    for (const char character : text) U8(static_cast<std::uint8_t>(character));
  }

  // A length byte and the characters.
  void CountedText(std::string_view text) {
    U8(text.size());
    Characters(text);
  }

  void Zeros(std::size_t count) { bytes_.resize(size() + count); }
  void AlignTo(std::size_t multiple) { Zeros((multiple - size() % multiple) % multiple); }

  // Writes a u32 size, then whatever `write_rest` writes. The size counts both.
  void Sized(auto write_rest) {
    const std::size_t start = size();
    Zeros(4);
    write_rest();
    Store(start, size() - start, 4);
  }

  std::size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }

 private:
  void Number(std::uint64_t value, std::size_t width) {
    Zeros(width);
    Store(size() - width, value, width);
  }

  void Store(std::size_t offset, std::uint64_t value, std::size_t width) {
    for (; width > 0; value >>= 8) bytes_[offset + --width] = static_cast<std::uint8_t>(value);
  }

  Bytes bytes_;
};

}  // namespace ferrolink::fork
