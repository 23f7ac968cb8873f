// The raw pixel blitter: uncompressed frames, whole or only the cells that a change mask marks.
#include "codecs/video/blit/storage.h"
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::blit {
namespace {

constexpr auto Blit_CDVersion = ComponentVersion<0x00200018>;
constexpr size_t kOfferedFormatsBytes = 16;

ResultCode Blit_CDOpen(void*, ComponentInstance self) {
  auto* storage = NewInstanceStorage<BlitStorage>(self);
  if (!storage) return LastMemoryError();
  storage->self = self;
  // The list lives as long as the instance: Blit_CDPreDecompress fills in its first entry and
  // lends the handle to the host. The block starts cleared, so the entries behind the first read
  // as 0.
  storage->offered_formats = HandleOf<PixelFormat>(NewClearedMovableBlock(kOfferedFormatsBytes));
  return LastMemoryError();
}

ResultCode Blit_CDClose(BlitStorage* storage) {
  // There is no storage to release when opening could not allocate it.
  if (!storage) return ResultOK;
  // What the storage points to has to go first, while the pointers can still be read.
  DropLookup(*storage);
  FreeBlock(storage->offered_formats);
  FreeFixedBlock(storage);
  return ResultOK;
}

// Declared ahead of the table, which needs its address, while its body needs the finished table.
bool Blit_CDCanDo(BlitStorage&, int16_t selector);

using namespace ImageCodecCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Serve<Blit_CDVersion>(kVersion),
    Serve<Blit_CDCanDo>(kSupportsSelector),
    Serve<Blit_CDClose>(kClose),
    Serve<Blit_CDOpen>(kOpen),

    Serve<NoOpHandler>(kDescribeCodec),
    Serve<Blit_CDPreDecompress>(kCheckDecompressRequest),
    Serve<Blit_CDBandDecompress>(kDecompressBand),
    Serve<NoOpHandler>(kIsSequenceBusy),
    Serve<CodecUnimplemented>(kMeasureCompressedImage, kCropCompressedData));
// clang-format on

bool Blit_CDCanDo(BlitStorage&, int16_t selector) { return Supports(kSelectors, selector); }

}  // namespace

FERROLINK_EXPORT Slot Blit_CDComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage);
}

}  // namespace ferrolink::blit
