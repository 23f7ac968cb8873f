// The headers of a bitmap file. All numbers are little-endian.
//
//   file header   "BM", u32 file size, two reserved u16, u32 offset of the pixel data (0: after the palette)
//   info header   u32 its own size, then
//     core          s16 width, s16 height, u16 planes, u16 bit count
//     long          s32 width, s32 height, u16 planes, u16 bit count, u32 compression, u32 data size,
//                   two u32 resolutions, u32 colours used, u32 colours that matter, and in later forms more
//   masks         of bit fields only: red, green, blue, perhaps alpha, 40 bytes into the info header
//   palette       blue, green, red, and after a long header a spare byte
#pragma once

#include "frame/byte_reader.h"

namespace ferrolink::bmp_importer {

inline constexpr uint16_t kSignature = 'B' | 'M' << 8;

inline constexpr size_t kFileHeaderBytes = 14;
inline constexpr size_t kDataOffsetField = 10;
inline constexpr size_t kCoreHeaderBytes = 12;
inline constexpr size_t kLongHeaderBytes = 40;
inline constexpr size_t kCompressionField = 16;
inline constexpr size_t kColorsUsedField = 32;
inline constexpr size_t kMaskBytes = 4;
inline constexpr size_t kColorMasks = 3;
inline constexpr size_t kAllMasks = 4;
inline constexpr size_t kMaxPaletteEntries = 256;
inline constexpr size_t kCoreEntryBytes = 3;
inline constexpr size_t kLongEntryBytes = 4;

enum Compression : uint32_t { kPlainRows, kRLE8, kRLE4, kBitFields };

struct InfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;  // Negative when the top row comes first.
  uint16_t bit_count;
  Compression compression;
  uint32_t colors_used;

  bool IsLong() const { return size >= kLongHeaderBytes; }
  size_t MaskCount() const;
  size_t PaletteEntries() const;
  size_t PaletteEntryBytes() const { return IsLong() ? kLongEntryBytes : kCoreEntryBytes; }

  // From the start of this header.
  size_t PaletteOffset() const;
};

// Of a header that is shorter than a long one, the missing bytes are zeros.
InfoHeader ParseInfoHeader(const uint8_t (&bytes)[kLongHeaderBytes]);

// Whether a description can hold the picture's size, and its data can fill it. Run lengths may skip any part
// of a picture, so a few bytes can stand for one of any size; rows stored whole, plain or as bit fields,
// cannot, and a large picture of them that its data could not fill even without the rows' padding is
// refused before memory is spent on it.
bool HasSoundSize(const InfoHeader& info, uint32_t data_size);

}  // namespace ferrolink::bmp_importer
