// The decompressor for the pixel data of device-independent bitmaps. It has no delegate.
#include <algorithm>

#include "codecs/video/bmp/drawing.h"
#include "frame/instance.h"
#include "frame/own_resources.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"
#include "frame/whole_frames.h"

namespace ferrolink::bmp {
namespace {

constexpr auto BMP_CDVersion = ComponentVersion<0x0002000F>;
constexpr int16_t kCodecInfoResource = -19111;

// All but the instance is of the description that was last checked.
struct BMPDecompressorStorage {
  ComponentInstance self;
  DescribedData data;
  int16_t width;  // 0 unless that description can be drawn.
  int16_t height;
  int16_t depth;
  int16_t color_table_id;
  PaletteHandle color_table;  // A copy of an attached table.
};

// Leaves the handle null, so it may be called again, or when there is no table.
void DropColorTable(PaletteHandle& table) {
  if (table) DestroyColorTable(std::exchange(table, nullptr));
}

ResultCode BMP_CDOpen(void*, ComponentInstance self) {
  auto* storage = NewInstanceStorage<BMPDecompressorStorage>(self);
  if (!storage) return LastMemoryError();
  storage->self = self;
  return ResultOK;
}

ResultCode BMP_CDClose(BMPDecompressorStorage* storage) {
  if (!storage) return ResultOK;
  DropColorTable(storage->color_table);
  FreeFixedBlock(storage);
  return ResultOK;
}

ResultCode BMP_CDGetCodecInfo(BMPDecompressorStorage& storage, CodecInfoRecord* info) {
  return LoadCodecInfo(storage.self, kCodecInfoResource, info);
}

// Indexes whose table is the grey ramp of their depth are drawn as grey.
int WantedPixelSize(const ImageDescRecord& image, const DataForm& form) {
  // Grey has depth numbers of its own, made by adding an offset to the bits of an index. Either
  // the description's depth or its colour table id may carry that number. Forms deeper than 8 bits
  // have no indexes and keep their own pixel size.
  const int grey_depth = kGreyDepthOffset + form.bits;
  const bool grey = form.bits <= 8 && (image.depth == grey_depth || image.color_table_id == grey_depth);
  return grey ? grey_depth : form.PixelSize();
}

ResultCode BMP_CDPreDecompress(BMPDecompressorStorage& storage, DecompressParamBlock* params) {
  // Copied out of its handle, so the calls below cannot disturb the values.
  const ImageDescRecord image = **params->description;
  // Stays 0 if a check below fails, so the size of an earlier description is never taken for this
  // one's.
  storage.width = 0;
  storage.depth = image.depth;
  storage.color_table_id = image.color_table_id;
  DropColorTable(storage.color_table);
  // An attached table that cannot be read does not refuse the request. The null left here instead
  // makes a later comparison of descriptions answer no.
  if (image.color_table_id == kAttachedColorTable &&
      DescriptionColorTable(params->description, &storage.color_table) != ResultOK) {
    storage.color_table = nullptr;
  }
  if (const ResultCode error = ReadDescription(params->description, storage.data)) return error;
  storage.width = image.width;
  storage.height = image.height;

  CodecCapsRecord& caps = *params->capabilities;
  caps.flags = 0;
  caps.wanted_pixel_size = static_cast<int16_t>(WantedPixelSize(image, storage.data.form));
  // Has to follow the reset of the flags, so that nothing it asks for is wiped out.
  AskForWholeFrames(caps, image.height);
  return ResultOK;
}

ResultCode BMP_CDBandDecompress(BMPDecompressorStorage& storage, DecompressParamBlock* params) {
  // The progress callback is optional. Its end is reported after a failed frame as well, so each
  // start has its end.
  if (params->progress) params->progress(kProgressStart, 0);
  const ResultCode result = DrawFrame(*params, storage.data, storage.width, storage.height);
  // Signalled whether or not drawing succeeded, with the result passed along, so whoever waits for
  // the frame also learns of a failure.
  SignalDecompressionComplete(params->sequence_id, result, kCompletedSource | kCompletedDestination,
                              &params->completion);
  if (params->progress) params->progress(kProgressEnd, 0);
  return result;
}

bool SameColors(const PaletteRecord& a, const PaletteRecord& b) {
  // Tables of different lengths are unequal, as both ends are given. Only the colours count, not
  // what else an entry holds.
  return std::equal(a.Entries(), a.Entries() + a.Count(), b.Entries(), b.Entries() + b.Count(),
                    [](const PaletteEntry& x, const PaletteEntry& y) { return x.color == y.color; });
}

// Compares with the description that was last checked, from the cheapest test to the dearest. The
// answer is set to no beforehand, so the early returns need not set it.
ResultCode BMP_CDIsDescriptionEquivalent(BMPDecompressorStorage& storage, ImageDescHandle description,
                                         bool* equivalent) {
  if (!description || !equivalent) return ErrBadParameter;
  *equivalent = false;
  DescribedData other;
  // A description that cannot be read is simply not equivalent, which is an answer and not an
  // error.
  if ((*description)->depth != storage.depth || (*description)->color_table_id != storage.color_table_id ||
      ReadDescription(description, other) != ResultOK || other.form != storage.data.form) {
    return ResultOK;
  }
  // Any other id names its table by itself, and the ids were found equal above. An attached table
  // has the same id whatever its colours, so there the entries must be compared.
  if (storage.color_table_id != kAttachedColorTable) {
    *equivalent = true;
    return ResultOK;
  }
  PaletteHandle table = nullptr;
  // Here a failure is returned as an error, unlike above, and the answer remains no.
  if (const ResultCode error = DescriptionColorTable(description, &table)) return error;
  *equivalent = table && storage.color_table && SameColors(**table, **storage.color_table);
  // Only the other description's table is released; the stored one is still needed for the next
  // comparison.
  DropColorTable(table);
  return ResultOK;
}

// The table below refers to this function and the function to the table, so it is declared first
// and defined after it.
bool BMP_CDCanDo(BMPDecompressorStorage&, int16_t selector);

using namespace ImageCodecCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Serve<BMP_CDVersion>(kVersion),
    Serve<BMP_CDCanDo>(kSupportsSelector),
    Serve<BMP_CDClose>(kClose),
    Serve<BMP_CDOpen>(kOpen),

    Serve<BMP_CDGetCodecInfo>(kDescribeCodec),
    Serve<BMP_CDPreDecompress>(kCheckDecompressRequest),
    Serve<BMP_CDBandDecompress>(kDecompressBand),
    Serve<NoOpHandler>(kIsSequenceBusy),
    Serve<CodecUnimplemented>(kMeasureCompressedImage, kCropCompressedData),
    Serve<BMP_CDIsDescriptionEquivalent>(kCompareDescriptions));
// clang-format on

bool BMP_CDCanDo(BMPDecompressorStorage&, int16_t selector) { return Supports(kSelectors, selector); }

}  // namespace

FERROLINK_EXPORT Slot BMP_CDComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage);
}

}  // namespace ferrolink::bmp
