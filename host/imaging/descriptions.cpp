/*
 * Builds, reads, edits and byte-swaps image descriptions. Reads take their bounds from
 * `DescriptionBytes` and walk the extensions with `LocateExtension`; edits go through
 * `PutExtension`, which splices the block and then renews the record's size field. Storing and
 * loading flip the record's numeric fields, while extension headers and colour tables are
 * big-endian in both forms and pass through unchanged. The functions that take a description and
 * return no error code mostly expect a valid one, so callers check with `IsDescription` first.
 */
#include "host/imaging/descriptions.h"

#include <algorithm>

#include "frame/records/byte_order.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

constexpr size_t kRecordBytes = sizeof(ImageDescRecord);
constexpr size_t kExtensionHeaderBytes = 8;

// Big-endian u16 red, green and blue for each colour.
constexpr FourCharTag kColorTableExtension = "ctab"_tag;
constexpr size_t kStoredColorBytes = 6;

// Nothing for what is no description.
std::span<const uint8_t> DescriptionBytes(ImageDescHandle description) {
  // A null handle and a handle to nothing both count as no description.
  if (!description || !*description) return {};
  // Where the memory manager gives no size for the block, the record's own size field stands in,
  // with a negative one taken as 0.
  const std::optional<size_t> block_size = SizeIfMovableBlock(description);
  const size_t size = block_size ? *block_size : std::max((*description)->size, 0);
  return {reinterpret_cast<const uint8_t*>(*description), size < kRecordBytes ? 0 : size};
}

// Where an extension lies in its description, header included.
struct Extent {
  size_t offset, size;
};

// Where there is no such extension, the empty extent after the last whole one.
Extent LocateExtension(std::span<const uint8_t> description, FourCharTag type, int index) {
  // With extensions of 20 and 12 bytes, the offsets tried are the record's end, then 20 and 32
  // bytes after it. An empty description never enters the loop.
  size_t offset = kRecordBytes;
  while (offset + kExtensionHeaderBytes <= description.size()) {
    const size_t size = LoadBig32(&description[offset]);
    // A length below the header's would stall the walk, as 0 would never advance it. The offset is
    // within the description here, so the subtraction cannot wrap.
    if (size < kExtensionHeaderBytes || size > description.size() - offset) break;
    // The index falls only on a match of type, so it counts extensions of that type alone. Index 0
    // never matches, and the walk then runs to the end.
    if (index > 0 && LoadBig32(&description[offset + sizeof(uint32_t)]) == type && --index == 0)
      return {offset, size};
    offset += size;
  }
  return {offset, 0};
}

// In place of the extension with that index, or after all the others.
ResultCode PutExtension(ImageDescHandle description, FourCharTag type, int index,
                        std::span<const uint8_t> data) {
  // These bytes lie in the block that is about to be resized, so nothing reads them after the
  // splice.
  const std::span<const uint8_t> bytes = DescriptionBytes(description);
  if (bytes.empty()) return ErrBadParameter;
  const Extent old = LocateExtension(bytes, type, index);
  uint8_t header[kExtensionHeaderBytes];
  // The stored length includes the header: 12 bytes of data give 20.
  StoreBig32(header, static_cast<uint32_t>(sizeof header + data.size()));
  StoreBig32(header + sizeof(uint32_t), type);
  // When nothing matched, all bytes from the end of the last whole extension are replaced: none in
  // a well-formed description, 3 if 3 stray bytes follow it.
  const size_t replaced = old.size ? old.size : bytes.size() - old.offset;  // A damaged tail goes.
  if (const ResultCode error = SpliceMovableBlock(description, old.offset, replaced,
                                                  {{header, sizeof header}, {data.data(), data.size()}})) {
    return error;
  }
  (*description)->size = static_cast<int32_t>(MovableBlockSize(description));
  return ResultOK;
}

// A table counts only when the extension is there and the table ID says so. An attached table
// without entries still counts, and gives no colours rather than the standard ones.
std::optional<Colors> AttachedColors(ImageDescHandle description) {
  const auto stored = FindExtension(description, kColorTableExtension);
  if (!stored || (*description)->color_table_id != kAttachedColorTable) return std::nullopt;
  // Incomplete entries are dropped: 20 stored bytes make 3 colours and leave 2 bytes unread. The
  // cap bounds what an oversized extension can ask for.
  Colors colors(std::min(stored->size() / kStoredColorBytes, kMaxColors));
  const uint8_t* at = stored->data();
  for (ColorRGB16& color : colors) {
    color = {LoadBig16(at), LoadBig16(at + 2), LoadBig16(at + 4)};
    at += kStoredColorBytes;
  }
  return colors;
}

// The depth whose standard colours a description without a table shows.
PixelFormat StandardTableId(const ImageDescRecord& image) {
  // The table ID decides only when both it and the depth are indexed: with depth 8 and ID 4, the
  // result is 4. Otherwise the depth stands.
  return IsIndexed(image.depth) && IsIndexed(image.color_table_id) ? image.color_table_id : image.depth;
}

// Handles fields of two or four bytes only; any other width would go through the four-byte swap.
template <class Field>
Field Flipped(Field value) {
  return static_cast<Field>(sizeof value == sizeof(uint16_t) ? Swap16(value) : Swap32(value));
}

// Flipping twice restores the record, so the same function serves storing and loading. Fields not
// listed keep their bytes, so a new numeric field of the record has to be added here.
void FlipRecord(ImageDescRecord& image) {
  image.size = Flipped(image.size);
  image.codec_type = Flipped(image.codec_type);
  image.data_reference_index = Flipped(image.data_reference_index);
  image.version = Flipped(image.version);
  image.revision = Flipped(image.revision);
  image.vendor = Flipped(image.vendor);
  image.temporal_quality = Flipped(image.temporal_quality);
  image.spatial_quality = Flipped(image.spatial_quality);
  image.width = Flipped(image.width);
  image.height = Flipped(image.height);
  image.horizontal_resolution = Flipped(image.horizontal_resolution);
  image.vertical_resolution = Flipped(image.vertical_resolution);
  image.data_size = Flipped(image.data_size);
  image.frame_count = Flipped(image.frame_count);
  image.depth = Flipped(image.depth);
  image.color_table_id = Flipped(image.color_table_id);
}

// The length that stored bytes give themselves; 0 when they cannot be a description of that length.
size_t StoredSize(std::span<const uint8_t> stored) {
  // The length must cover the record and fit in the bytes at hand. Surplus bytes are allowed, and
  // the caller cuts them off.
  if (stored.size() < kRecordBytes) return 0;
  const size_t size = LoadBig32(stored.data());
  return size >= kRecordBytes && size <= stored.size() ? size : 0;
}

// Ownership passes from the untyped block to the typed handle.
UniqueDescription AsDescription(UniqueBlock<> block) {
  return UniqueDescription(HandleOf<ImageDescRecord>(block.release()));
}

}  // namespace

bool IsDescription(ImageDescHandle description) { return !DescriptionBytes(description).empty(); }

PixelFormat FormatOfDepth(int depth) { return PixelSizeOfFormat(depth) ? depth : kFormatARGB; }

UniqueDescription NewDescription(FourCharTag codec_type, int width, int height, int depth,
                                 const Colors& colors) {
  // The assignment below sets the whole record, and fields it does not name become zero. Width,
  // height and depth are narrowed to 16 bits, so they must fit in `int16_t`.
  UniqueDescription description(HandleOf<ImageDescRecord>(NewMovableBlock(kRecordBytes)));
  if (!description) return nullptr;
  **description = {
      .size = kRecordBytes,
      .codec_type = codec_type,
      .vendor = kKorvaneVendor,
      .spatial_quality = kQualityLossless,
      .width = static_cast<int16_t>(width),
      .height = static_cast<int16_t>(height),
      .horizontal_resolution = kDefaultResolution,
      .vertical_resolution = kDefaultResolution,
      .frame_count = 1,
      .depth = static_cast<int16_t>(depth),
      .color_table_id = kNoColorTable,
  };
  // If the table cannot be attached, the description is freed on return and the caller gets null.
  if (!colors.empty() && SetDescriptionColors(description.get(), colors)) return nullptr;
  return description;
}

UniqueDescription DescribePixels(const PixelView& pixels) {
  int depth = IsIndexed(pixels.format) ? static_cast<int>(pixels.format) : PixelSizeOfFormat(pixels.format);
  // Depth 24 marks 32-bit pixels whose alpha carries nothing; the extension below still gives
  // their real format.
  if (depth == 32 && pixels.opaque) depth = 24;
  UniqueDescription description = NewDescription(kRawCodecType, pixels.bounds.Width(), pixels.bounds.Height(),
                                                 depth, pixels.IndexColors());
  uint8_t format[sizeof(PixelFormat)];
  // Formats can share a depth, so the exact one is attached too, in native byte order, as
  // `RawFormatOf` reads it. The data size set below counts whole rows: 10 rows of 64 bytes make
  // 640, padding included.
  StoreNative(format, pixels.format);
  if (!description || AddExtension(description.get(), kPixelFormatExtension, format)) return nullptr;
  (*description)->data_size = static_cast<int32_t>(pixels.row_bytes * pixels.bounds.Height());
  return description;
}

UniqueDescription CopyDescription(ImageDescHandle description) {
  const std::span<const uint8_t> bytes = DescriptionBytes(description);
  if (bytes.empty()) return nullptr;
  // The vector is filled before the new block is allocated, so the span into the source is no
  // longer needed by then.
  return AsDescription(BlockOf(std::vector(bytes.begin(), bytes.end())));
}

// Expects a valid description, since the fallback reads the record unchecked.
Colors DescriptionColors(ImageDescHandle description) {
  std::optional<Colors> attached = AttachedColors(description);
  return attached ? std::move(*attached) : StandardColors(StandardTableId(**description));
}

ResultCode SetDescriptionColors(ImageDescHandle description, const Colors& colors) {
  std::vector<uint8_t> stored(colors.size() * kStoredColorBytes);
  uint8_t* at = stored.data();
  for (const ColorRGB16 color : colors) {
    for (const uint16_t channel : {color.red, color.green, color.blue})
      StoreBig16(std::exchange(at, at + 2), channel);
  }
  // Replaces the first colour table or appends one. The table ID changes only once the table is in
  // place, so a failure leaves the old ID.
  if (const ResultCode error = PutExtension(description, kColorTableExtension, 1, stored)) return error;
  (*description)->color_table_id = kAttachedColorTable;
  return ResultOK;
}

std::optional<std::vector<uint8_t>> FindExtension(ImageDescHandle description, FourCharTag type, int index) {
  const std::span<const uint8_t> bytes = DescriptionBytes(description);
  const Extent extent = LocateExtension(bytes, type, index);
  // An extension that is only a header has size 8 and gives empty data, which differs from no
  // extension at all.
  if (extent.size == 0) return std::nullopt;
  const std::span<const uint8_t> data =
      bytes.subspan(extent.offset, extent.size).subspan(kExtensionHeaderBytes);
  // The result is a copy, so it outlives later changes to the block.
  return std::vector(data.begin(), data.end());
}

ResultCode AddExtension(ImageDescHandle description, FourCharTag type, std::span<const uint8_t> data) {
  // Index 0 matches nothing, so this appends even when an extension of the type exists.
  return PutExtension(description, type, 0, data);
}

PixelFormat RawFormatOf(ImageDescHandle description) {
  const FourCharTag type = (*description)->codec_type;
  if (type != kRawCodecType) return PixelSizeOfFormat(type) ? type : 0;
  PixelFormat format = (*description)->depth;
  if (auto words = FindExtension(description, kPixelFormatExtension)) {
    // Padding with zeros to two formats lets a shorter extension be read without a bounds check.
    // The first word is the format, unless it is `raw `; then the second is. Either one overrides
    // the depth.
    words->resize(2 * sizeof format);
    format = LoadNative<PixelFormat>(words->data());
    if (format == kRawCodecType) format = LoadNative<PixelFormat>(words->data() + sizeof format);
  }
  return PixelSizeOfFormat(format) ? format : 0;
}

std::vector<uint8_t> StoreDescription(ImageDescHandle description) {
  const std::span<const uint8_t> bytes = DescriptionBytes(description);
  if (bytes.empty()) return {};
  ImageDescRecord image = **description;
  // The stored size is the length actually written, whatever the record's field held. Only this
  // copy is flipped, so the caller's description stays in native order.
  image.size = static_cast<int32_t>(bytes.size());
  FlipRecord(image);
  std::vector<uint8_t> stored(bytes.begin(), bytes.end());
  StoreNative(stored.data(), image);
  return stored;
}

ResultCode LoadDescription(std::span<const uint8_t> stored, UniqueDescription& description) {
  // Cleared first, so that unusable bytes leave the caller with null and not an earlier
  // description.
  description.reset();
  const size_t size = StoredSize(stored);
  if (size == 0) return ErrBadCompressedData;
  // Only the length the description gives itself is copied; bytes after it are left out.
  description = AsDescription(BlockOf(stored.first(size)));
  return description ? FlipImageDescription(description.get()) : ErrOutOfMemory;
}

ResultCode FlipImageDescription(ImageDescHandle description) {
  if (!description) return ErrBadParameter;
  // The size is read as big-endian, so this turns stored descriptions into native ones, not the
  // reverse. A native little-endian size of 100 would read as 1,677,721,600 and be refused.
  if (StoredSize(BytesOf(description)) == 0) return ErrBadCompressedData;
  FlipRecord(**description);
  return ResultOK;
}

ResultCode CreateImageDescription(PixelMapHandle pixel_map, ImageDescHandle* description) {
  if (!description) return ErrBadParameter;
  *description = nullptr;
  // The result is already null here, so every failure leaves null. On success the caller owns the
  // handle.
  if (!pixel_map || !*pixel_map) return ErrBadParameter;
  *description = DescribePixels(PixelView::Of(**pixel_map)).release();
  return *description ? ResultOK : ErrOutOfMemory;
}

ResultCode DescriptionColorTable(ImageDescHandle description, PaletteHandle* table) {
  if (!table) return ErrBadParameter;
  *table = nullptr;
  if (!IsDescription(description)) return ErrBadParameter;
  // A codec keeps a table whose seed is the description's table ID, which is right only for a standard one.
  const int32_t seed = AttachedColors(description) ? NewColorTableSeed() : StandardTableId(**description);
  *table = NewColorTable(DescriptionColors(description), seed).release();
  return *table ? ResultOK : ErrOutOfMemory;
}

ResultCode SetDescriptionColorTable(ImageDescHandle description, PaletteHandle table) {
  return table ? SetDescriptionColors(description, ColorsOf(table)) : ErrBadParameter;
}

ResultCode FetchDescriptionExtension(ImageDescHandle description, Handle* extension, FourCharTag type,
                                     int32_t index) {
  if (!extension) return ErrBadParameter;
  *extension = nullptr;
  // Indices count from 1; index 0 or an invalid description ends in `ErrAtomNotFound`.
  const auto data = FindExtension(description, type, index);
  return data ? NewMovableBlockFromBytes(data->data(), extension, data->size()) : ErrAtomNotFound;
}

ResultCode AttachDescriptionExtension(ImageDescHandle description, Handle extension, FourCharTag type) {
  // The extension's handle is only read and stays the caller's.
  return extension ? AddExtension(description, type, BytesOf(extension)) : ErrBadParameter;
}

}  // namespace ferrolink::host
