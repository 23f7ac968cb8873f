// Image descriptions. After the record come its extensions, each {big-endian u32 size with these 8 bytes,
// big-endian type, data}, the same in memory and when stored. An attached colour table is one of them.
#pragma once

#include <optional>

#include "host/imaging/pixel_view.h"

namespace ferrolink::host {

using UniqueDescription = UniqueBlock<ImageDescRecord>;

// Whether the block is long enough for the record.
bool IsDescription(ImageDescHandle description);

inline Rect16 PictureOf(ImageDescHandle description) {
  return Rect16::OfSize((*description)->width, (*description)->height);
}

// The format that holds pixels of a depth; 32 bits for a depth that is none.
PixelFormat FormatOfDepth(int depth);

// With colours, a table of them is attached. Null when memory is short, here and below.
UniqueDescription NewDescription(FourCharTag codec_type, int width, int height, int depth,
                                 const Colors& colors = {});

// Describes the view's rows as they lie in memory: `raw `, with the format, the colours and the data size.
UniqueDescription DescribePixels(const PixelView& pixels);

// Null also for a block that is too short to be a description.
UniqueDescription CopyDescription(ImageDescHandle description);

// The attached table's colours, else the standard ones of the table ID or the depth; nothing for direct
// colour.
Colors DescriptionColors(ImageDescHandle description);
ResultCode SetDescriptionColors(ImageDescHandle description, const Colors& colors);

// The index counts from 1 among the extensions of that type.
std::optional<std::vector<uint8_t>> FindExtension(ImageDescHandle description, FourCharTag type,
                                                  int index = 1);
ResultCode AddExtension(ImageDescHandle description, FourCharTag type, std::span<const uint8_t> data);

// The format of uncompressed data, whose codec type is `raw ` or the format itself; else 0.
PixelFormat RawFormatOf(ImageDescHandle description);

// The big-endian form of files and samples. Nothing in stored bytes is trusted; more may follow them.
std::vector<uint8_t> StoreDescription(ImageDescHandle description);
ResultCode LoadDescription(std::span<const uint8_t> stored, UniqueDescription& description);

}  // namespace ferrolink::host
