// The storage of a blitter instance, and the two calls that work on it.
#pragma once

#include "frame/records/image_codec.h"
#include "frame/records/service_types.h"

namespace ferrolink::blit {

struct BlitStorage {
  ComponentInstance self;
  PixelFormatList offered_formats;

  // Of the request that was last checked.
  Rect16 image;
  PixelFormat source_format;
  int16_t source_bits;

  // The entries are the caller's, and hold until the seed changes.
  bool sources_stale;
  uint16_t source_seed;
  const SourceDataEntry* mask;
  const SourceDataEntry* back;
  MaskSourceDescription mask_description;

  ColorLookupHandle lookup;  // For indexes that are drawn deeper than 8 bits.

  bool fill_stale;
  ColorRGB16 fill_color;
  uint32_t fill_pixel;
};

ResultCode Blit_CDPreDecompress(BlitStorage& storage, DecompressParamBlock* params);
ResultCode Blit_CDBandDecompress(BlitStorage& storage, DecompressParamBlock* params);

void DropLookup(BlitStorage& storage);

}  // namespace ferrolink::blit
