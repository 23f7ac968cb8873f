/*
 * Gathers all that precedes the pixels, in an order where each step tells the next what to read:
 * the file header, the info header, then the masks and the palette. Offsets count from the start
 * of the file until the end, when the data offset becomes one within the data reference. A failure
 * part way leaves the headers partly filled.
 */
#include "importers/bmp/headers.h"

#include "frame/component_calls.h"

namespace ferrolink::bmp_importer {
namespace {

ResultCode ReadInfoHeader(const BitmapFile& file, InfoHeader& info) {
  uint8_t bytes[kLongHeaderBytes] = {};
  // The size comes first, alone, since it decides how much more to read. The buffer begins as
  // zeros, so after a 12-byte header the compression reads as plain rows.
  if (const ResultCode error = file.Read(kFileHeaderBytes, bytes, sizeof info.size)) return error;
  const uint32_t size = LoadLittle32(bytes);
  if (size < kCoreHeaderBytes || size > UINT16_MAX) return ErrBadCompressedData;
  const size_t count = size == kCoreHeaderBytes ? kCoreHeaderBytes : kLongHeaderBytes;
  if (const ResultCode error = file.Read(kFileHeaderBytes, bytes, count)) return error;
  info = ParseInfoHeader(bytes);
  return ResultOK;
}

}  // namespace

ResultCode BitmapFile::Read(uint32_t offset, void* destination, size_t count) const {
  if (count == 0) return ResultOK;
  return ImporterCopyImageDataCall(reader, destination, start + offset, static_cast<uint32_t>(count));
}

ResultCode ImportBMPReadHeader(const BitmapFile& file, BitmapHeaders& headers) {
  headers = {};
  uint8_t file_header[kFileHeaderBytes];
  if (const ResultCode error = file.Read(0, file_header, sizeof file_header)) return error;
  if (LoadLittle16(file_header) != kSignature) return ErrBadCompressedData;

  InfoHeader& info = headers.info;
  if (const ResultCode error = ReadInfoHeader(file, info)) return error;
  constexpr uint32_t kMasksOffset = kFileHeaderBytes + kLongHeaderBytes;
  if (const ResultCode error = file.Read(kMasksOffset, headers.masks, info.MaskCount() * kMaskBytes)) {
    return error;
  }
  const auto palette_offset = static_cast<uint32_t>(kFileHeaderBytes + info.PaletteOffset());
  const auto palette_bytes = static_cast<uint32_t>(info.PaletteEntries() * info.PaletteEntryBytes());
  if (const ResultCode error = file.Read(palette_offset, headers.palette, palette_bytes)) return error;

  const uint32_t stated_offset = LoadLittle32(file_header + kDataOffsetField);
  // With a 40-byte header, 8 bits a pixel, and no masks or stated colour count, the palette begins
  // at 54 and takes 256 * 4 bytes, so a stated 0 means 1078.
  const uint32_t data_offset = stated_offset ? stated_offset : palette_offset + palette_bytes;
  // The offset is checked first, or the subtraction could wrap round to a huge size.
  if (data_offset > file.size || !HasSoundSize(info, file.size - data_offset)) return ErrBadCompressedData;
  headers.data_offset = file.start + data_offset;
  headers.data_size = file.size - data_offset;
  return ResultOK;
}

}  // namespace ferrolink::bmp_importer
