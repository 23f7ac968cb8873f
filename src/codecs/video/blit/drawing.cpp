// Gathers what a frame is drawn with, and chooses its mover.
#include "codecs/video/blit/movers.h"
#include "codecs/video/blit/storage.h"
#include "frame/host_services.h"
#include "frame/pixel_formats.h"

namespace ferrolink::blit {
namespace {

// Any one of these has the lookup brought up to date before drawing. Without them a frame uses the
// one that an earlier frame left.
constexpr uint32_t kLookupChanges =
    kConditionFirstBand | kConditionNewDepth | kConditionNewColorTable | kConditionNewDestination;

template <class Record>
bool ReadSourceDescription(const SourceDataEntry& entry, Record& record) {
  // A longer description passes and only its start is read, while a shorter one would be read past
  // its end.
  if (!entry.description || MovableBlockSize(entry.description) < sizeof record) return false;
  record = LoadNative<Record>(*entry.description);
  return true;
}

// Cells of 16, 32 or 48 pixels pass, those of 0 or 24 do not. A multiple of 16 pixels starts on a
// whole byte at every depth, even at one bit a pixel, and the movers rely on that.
bool IsUsableMask(const SourceDataEntry& entry, MaskSourceDescription& mask) {
  return ReadSourceDescription(entry, mask) && mask.cell_size > 0 &&
         mask.cell_size % ChangeMask::kCellUnit == 0;
}

// The back shares its coordinates with the frame and is read without scaling or conversion, so its
// size and depth must match exactly.
bool IsUsableBack(const SourceDataEntry& entry, Rect16 image, int pixel_size) {
  ImageDescRecord back;
  return ReadSourceDescription(entry, back) && back.codec_type == kRawCodecType && back.depth == pixel_size &&
         back.width == image.Width() && back.height == image.Height();
}

void TakeSources(BlitStorage& storage, const DecompressParamBlock& params) {
  // The flag is tested first so that it is cleared on every call. It forces a new walk after a
  // request was checked, even under an unchanged seed, because the back is judged against the
  // image's size.
  if (!std::exchange(storage.sources_stale, false) && params.source_seed == storage.source_seed) return;
  storage.source_seed = params.source_seed;
  storage.mask = storage.back = nullptr;
  for (const SourceDataEntry* entry = params.sources; entry; entry = entry->next) {
    if (entry->type == kMaskSourceType) {
      // A later mask replaces an earlier one even if it is unusable, and then there is no mask. An
      // unusable back leaves an earlier one in place.
      storage.mask = IsUsableMask(*entry, storage.mask_description) ? entry : nullptr;
    } else if (entry->type == kBackgroundSourceType &&
               IsUsableBack(*entry, storage.image, params.destination.pixel_size)) {
      storage.back = entry;
    }
  }
}

bool NeedsLookup(const BlitStorage& storage, const DecompressParamBlock& params) {
  return params.destination.pixel_size > 8 && IsIndexed8(storage.source_format);
}

ResultCode UpdateLookup(BlitStorage& storage, const DecompressParamBlock& params) {
  if (!NeedsLookup(storage, params)) {
    // A lookup from an earlier destination or format is of no use now, so it is released at once.
    DropLookup(storage);
    return ResultOK;
  }
  PaletteHandle table = nullptr;
  if (const ResultCode error = DescriptionColorTable(params.description, &table)) return error;
  if (!table) return ErrNoDrawRoutine;
  const ResultCode result = BuildColorLookup(table, 0, &storage.lookup, 0, nullptr);
  // The table only feeds the lookup, so it is destroyed whether or not the build succeeded.
  DestroyColorTable(table);
  return result;
}

// The device gives a direct colour in the form of a lookup's entry: x-5-5-5, or the bytes B, G, R, A.
uint32_t PixelOfColor(ColorRGB16 color, PixelFormat format) {
  const uint32_t value = ColorToDeviceIndex(&color);
  // Turns B, G, R, A into R, G, B from the lowest byte up. The value 0x00112233 has blue 33 and
  // red 11; swapped it is 0x33221100, and shifted 0x00332211, which is stored as 11 22 33.
  if (format == kFormatRGB) return Swap32(value) >> 8;
  return WithDirectFormat(format, value, [&]<class Format>(Format) -> uint32_t {
    return PixelOfLookupEntry<Format>(reinterpret_cast<const uint8_t*>(&value));
  });
}

// A mask that does not give its data's size is taken at its word.
ResultCode DrawUnderMask(const BlitStorage& storage, const Blit& blit, Mover mover) {
  const auto& [cell_size, host, word_count] = storage.mask_description;
  const int bytes = word_count * int{sizeof(uint32_t)};
  const SourceDataEntry& entry = *storage.mask;
  // A negative word count gives a negative size, which must be refused before it becomes the
  // length of a span.
  if (bytes < 0 || !entry.data || (entry.data_size != 0 && entry.data_size < bytes))
    return ErrBadCompressedData;
  MoveMarkedCells(blit, mover, {cell_size, ByteSpan(entry.data, bytes)});
  return ResultOK;
}

ResultCode DrawFill(BlitStorage& storage, Blit& blit, PixelFormat format, ColorRGB16 color) {
  // The pixel is kept between frames, so a repeated colour is not converted again. A newly checked
  // request makes it stale, since the same colour has other bytes in another format.
  if (std::exchange(storage.fill_stale, false) || color != storage.fill_color) {
    storage.fill_color = color;
    storage.fill_pixel = PixelOfColor(color, format);
  }
  // A fill colours only marked cells, so without a mask the picture stays as it is.
  if (!storage.mask) return ResultOK;
  blit.fill_pixel = storage.fill_pixel;
  const Mover mover = PickFillMover(blit.pixel_size);
  return mover ? DrawUnderMask(storage, blit, mover) : ErrUnsupportedDestination;
}

// Rounds up to whole bytes: 10 pixels of 4 bits give 47 / 8 = 5.
size_t PackedRowBytes(Rect16 image, int bits) { return (image.Width() * bits + 7) / 8; }

// The rows share the data evenly; false when that leaves them too short.
bool SplitIntoRows(ByteSpan data, Rect16 image, int bits, SourceRows& rows) {
  // Padding at the end of rows is found from the size of the data: 1005 bytes for 10 rows give
  // rows of 100, and the 5 left over are ignored. The height must not be 0.
  rows = {data.data(), data.size() / image.Height()};
  return rows.row_bytes >= PackedRowBytes(image, bits);
}

ResultCode DrawWithBack(const BlitStorage& storage, Blit& blit) {
  // As with a fill, only marked cells are redrawn.
  if (!storage.mask) return ResultOK;
  const SourceDataEntry& back = *storage.back;
  if (!back.data || back.data_size < 0 ||
      !SplitIntoRows(ByteSpan(back.data, back.data_size), storage.image, 8, blit.back)) {
    return ErrBadCompressedData;
  }
  return DrawUnderMask(storage, blit, BlitBackOverFrame);
}

ResultCode DrawPixels(const BlitStorage& storage, const DecompressParamBlock& params, Blit& blit,
                      ByteSpan frame) {
  // A missing mover refuses the frame even if a back is to be drawn, so that path too only sees
  // formats that can be copied as they are.
  const Mover mover = PickMover(storage.source_format, params.destination.Format());
  if (!mover || storage.source_bits <= 0) return ErrUnsupportedDestination;
  if (!SplitIntoRows(frame, storage.image, storage.source_bits, blit.frame)) return ErrBadCompressedData;
  // A back is combined by index, which works only in 8 bits. At other depths it is ignored and the
  // frame drawn alone.
  if (storage.back && blit.pixel_size == 8) return DrawWithBack(storage, blit);

  if (NeedsLookup(storage, params)) {
    // The handle can outlast its block when the block is purged, so both are checked. The plain
    // pointer to the entries is taken only now, with nothing but drawing to follow.
    if (!storage.lookup || !*storage.lookup) return ErrNoDrawRoutine;
    blit.lookup = (*storage.lookup)->Entries();
  }
  if (storage.mask) return DrawUnderMask(storage, blit, mover);
  mover(blit, storage.image);
  return ResultOK;
}

}  // namespace

void DropLookup(BlitStorage& storage) {
  if (storage.lookup) DestroyColorLookup(std::exchange(storage.lookup, nullptr));
}

ResultCode Blit_CDBandDecompress(BlitStorage& storage, DecompressParamBlock* params) {
  const Rect16 image = storage.image;
  Blit blit = {.pixel_size = params->destination.pixel_size};
  if (const ResultCode error = PlacePicture(*params, image.Width(), image.Height(), blit.destination))
    return error;
  TakeSources(storage, *params);

  // Loading may purge a lookup, so it comes first.
  ByteSpan frame;
  const size_t length =
      FrameLength(*params, uint64_t{PackedRowBytes(image, storage.source_bits)} * image.Height());
  if (const ResultCode error = LoadWholeFrame(params->data, length, params->load_data, frame)) return error;
  if (params->conditions & kLookupChanges) {
    if (const ResultCode error = UpdateLookup(storage, *params)) return error;
  }

  // The size alone tells a fill from pixels: a frame just as long as one colour record is that
  // colour.
  if (frame.size() != sizeof(ColorRGB16)) return DrawPixels(storage, *params, blit, frame);
  return DrawFill(storage, blit, params->destination.Format(), LoadNative<ColorRGB16>(frame.data()));
}

}  // namespace ferrolink::blit
