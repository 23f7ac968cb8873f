// The pixel data of a device-independent bitmap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace ferrolink::bmp {

enum Compression : uint32_t { kPlainRows, kRLE8, kRLE4, kBitFields };

// Which bits of a little-endian pixel hold each channel.
struct ChannelMasks {
  uint32_t red, green, blue, alpha;

  constexpr bool SameColorsAs(const ChannelMasks& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
  bool operator==(const ChannelMasks&) const = default;
};

inline constexpr ChannelMasks kMasks555 = {0x7C00, 0x03E0, 0x001F};
inline constexpr ChannelMasks kMasks565 = {0xF800, 0x07E0, 0x001F};
inline constexpr ChannelMasks kMasks888 = {0xFF0000, 0x00FF00, 0x0000FF};

constexpr bool IsOneField(uint32_t mask) {
  return mask == 0 || std::popcount(mask) + std::countl_zero(mask) + std::countr_zero(mask) == 32;
}

// What decoding needs to know of the data, besides the size of the picture.
struct DataForm {
  int bits;
  Compression compression;
  bool bottom_up;
  ChannelMasks masks;  // Only with `kBitFields`, and then not the usual ones of the depth.

  constexpr bool IsRunLength() const { return (bits == 4 || bits == 8) && compression != kPlainRows; }
  constexpr bool HasMasks() const { return bits >= 16 && compression == kBitFields; }
  constexpr bool Is565() const { return bits == 16 && HasMasks() && masks.SameColorsAs(kMasks565); }

  // The size of the pixels that are drawn. Fields of arbitrary widths need eight bits a channel.
  constexpr int PixelSize() const { return bits == 24 || (HasMasks() && !Is565()) ? 32 : bits; }

  bool operator==(const DataForm&) const = default;
};

// Rows are padded to whole 32-bit words.
constexpr size_t SourceRowBytes(int width, int bits) { return (size_t{1} * width * bits + 31) / 32 * 4; }

// Run-length data are pairs {count, value}. After a count of 0 the value is one of these, or else a number of
// literal pixels, which follow padded to an even number of bytes.
enum Escape : uint8_t {
  kEndOfLine,
  kEndOfBitmap,
  kDelta,  // Two more bytes: pixels to the right, rows onward.
};

inline constexpr size_t kPairBytes = 2;
inline constexpr size_t kDeltaBytes = 4;
inline constexpr size_t kLongestCodeBytes = kPairBytes + 256;

}  // namespace ferrolink::bmp
