/*
 * Turns bitmap headers that have already been read into an image description for the bitmap codec.
 * `DescribeBitmap` allocates the description and fills its fixed fields, then attaches the palette
 * and the extensions, and last looks up the codec's name. The extensions carry what the fixed
 * fields cannot: the compression, the row order and the colour masks. The finished block belongs
 * to the caller.
 */
#include "importers/bmp/description.h"

#include <cstdlib>

#include "frame/guards.h"

namespace ferrolink::bmp_importer {
namespace {

constexpr FourCharTag kBMPCodecType = "WRLE"_tag;

ResultCode AttachPalette(const BitmapHeaders& headers, ImageDescHandle description) {
  const size_t count = headers.info.PaletteEntries();
  if (count == 0) return ResultOK;
  const int32_t seed = NewColorTableSeed();
  const PaletteHandle table = HandleOf<PaletteRecord>(NewClearedMovableBlock(PaletteRecord::BytesFor(count)));
  if (!table) return ErrOutOfMemory;
  // The table is destroyed on every way out, including after it has been set on the description.
  const AtScopeEnd destroy([&] { DestroyColorTable(table); });

  **table = {.seed = seed, .last_index = static_cast<int16_t>(count - 1)};
  for (size_t index = 0; index < count; ++index) {
    // The step between entries depends on the kind of header; only the first three bytes, blue,
    // green and red, are used.
    const uint8_t* bgr = headers.palette + index * headers.info.PaletteEntryBytes();
    (*table)->Entries()[index] = {static_cast<uint16_t>(index),
                                  ColorRGB16::FromBytes(bgr[2], bgr[1], bgr[0])};
  }
  return SetDescriptionColorTable(description, table);
}

template <class Data>
ResultCode Attach(ImageDescHandle description, FourCharTag type, const Data& data) {
  OwnedBlock extension;
  if (const ResultCode error = NewMovableBlockFromBytes(&data, extension.Out(), sizeof data)) return error;
  return AttachDescriptionExtension(description, extension.Get(), type);
}

ResultCode AttachExtensions(const BitmapHeaders& headers, ImageDescHandle description) {
  const InfoHeader& info = headers.info;
  const uint8_t bottom_up = info.height > 0;
  // The swap puts the value in big-endian order, as the masks below are: on a little-endian host,
  // 1 is kept as the bytes 0, 0, 0, 1.
  if (const ResultCode error = Attach(description, kBMPCompressionExtension, Swap32(info.compression))) {
    return error;
  }
  if (const ResultCode error = Attach(description, kBMPBottomUpExtension, bottom_up)) return error;
  if (info.compression != kBitFields) return ResultOK;

  uint32_t masks[kAllMasks];
  for (size_t index = 0; index < kAllMasks; ++index) StoreBig32(&masks[index], headers.masks[index]);
  return Attach(description, kBMPMasksExtension, masks);
}

}  // namespace

// Sizes lose their sign here. A height of -200 is described as 200, and only the bottom-up
// extension, then 0, still tells that the rows run from the top.
ResultCode DescribeBitmap(const BitmapHeaders& headers, ImageDescHandle& description) {
  description = HandleOf<ImageDescRecord>(NewClearedMovableBlock(sizeof(ImageDescRecord)));
  if (!description) return LastMemoryError();
  **description = {
      .size = sizeof(ImageDescRecord),
      .codec_type = kBMPCodecType,
      .vendor = kKorvaneVendor,
      .spatial_quality = kQualityLossless,
      .width = static_cast<int16_t>(std::abs(headers.info.width)),
      .height = static_cast<int16_t>(std::abs(headers.info.height)),
      .horizontal_resolution = kDefaultResolution,
      .vertical_resolution = kDefaultResolution,
      .frame_count = 1,
      .depth = static_cast<int16_t>(headers.info.bit_count),
      .color_table_id = kNoColorTable,
  };
  if (const ResultCode error = AttachPalette(headers, description)) return error;
  if (const ResultCode error = AttachExtensions(headers, description)) return error;

  CodecInfoRecord codec;
  // A missing name is no error. The handle is dereferenced only after the lookup, since earlier
  // calls may have moved the block.
  if (CodecNameInfo(&codec, kBMPCodecType, Component::kNone) == ResultOK) {
    std::memcpy((*description)->name, codec.type_name, sizeof codec.type_name);
  }
  return ResultOK;
}

}  // namespace ferrolink::bmp_importer
