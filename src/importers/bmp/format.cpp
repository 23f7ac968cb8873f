#include "importers/bmp/format.h"

#include <cstdlib>

namespace ferrolink::bmp_importer {
namespace {

// Beyond this many pixels, memory for a picture of rows stored whole is spent only on data that could fill
// it.
constexpr uint64_t kPixelsTakenOnTrust = 1 << 23;

constexpr bool IsSide(int32_t side) { return side != 0 && side >= -INT16_MAX && side <= INT16_MAX; }

}  // namespace

// A header that ends before the alpha mask's place (the 52-byte form holds only three) has no alpha mask:
// the bytes after it are the palette or the pixels.
size_t InfoHeader::MaskCount() const {
  if (compression != kBitFields) return 0;
  return size >= kLongHeaderBytes + kAllMasks * kMaskBytes ? kAllMasks : kColorMasks;
}

size_t InfoHeader::PaletteEntries() const {
  if (colors_used >= 1 && colors_used <= kMaxPaletteEntries) return colors_used;
  return bit_count == 1 || bit_count == 4 || bit_count == 8 ? size_t{1} << bit_count : 0;
}

size_t InfoHeader::PaletteOffset() const {
  return size == kLongHeaderBytes ? size + MaskCount() * kMaskBytes : size;
}

InfoHeader ParseInfoHeader(const uint8_t (&bytes)[kLongHeaderBytes]) {
  ByteReader in(bytes);
  InfoHeader info = {.size = in.Little32()};
  info.width = info.IsLong() ? in.Read<int32_t>() : in.Read<int16_t>();
  info.height = info.IsLong() ? in.Read<int32_t>() : in.Read<int16_t>();
  in.Skip(sizeof(uint16_t));
  info.bit_count = in.Little16();
  info.compression = Compression{LoadLittle32(bytes + kCompressionField)};
  info.colors_used = info.IsLong() ? LoadLittle32(bytes + kColorsUsedField) : 0;
  return info;
}

bool HasSoundSize(const InfoHeader& info, uint32_t data_size) {
  if (!IsSide(info.width) || !IsSide(info.height)) return false;
  if (info.compression != kPlainRows && info.compression != kBitFields) return true;
  const uint64_t pixels =
      static_cast<uint64_t>(std::abs(info.width)) * static_cast<uint64_t>(std::abs(info.height));
  return pixels <= kPixelsTakenOnTrust || pixels * info.bit_count / 8 <= data_size;
}

}  // namespace ferrolink::bmp_importer
