// Reading all that precedes the pixels of a bitmap file.
#pragma once

#include "frame/records/components.h"
#include "importers/bmp/format.h"

namespace ferrolink::bmp_importer {

// The bytes of a file, as the generic importer serves them.
struct BitmapFile {
  ComponentInstance reader;
  uint32_t start;  // Within the data reference.
  uint32_t size;

  ResultCode Read(uint32_t offset, void* destination, size_t count) const;
};

struct BitmapHeaders {
  InfoHeader info;
  uint32_t masks[kAllMasks];
  uint8_t palette[kMaxPaletteEntries * kLongEntryBytes];
  uint32_t data_offset;  // Within the data reference.
  uint32_t data_size;
};

// `ErrBadCompressedData` for what is no bitmap file, or one whose picture or pixel data cannot be placed.
ResultCode ImportBMPReadHeader(const BitmapFile& file, BitmapHeaders& headers);

}  // namespace ferrolink::bmp_importer
