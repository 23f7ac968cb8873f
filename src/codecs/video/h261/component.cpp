// The H.261 decompressor: CIF and QCIF pictures into packed 4:2:2 or 32-bit pixels.
#include "codecs/video/h261/allocator.h"
#include "codecs/video/h261/bands.h"
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::h261 {
namespace {

// An instance that already has storage is left as it is. The first argument goes unused, since the
// storage is created here.
ResultCode H261_DOpen(void*, ComponentInstance self) {
  if (InstanceStorage(self)) return ResultOK;
  auto* storage = static_cast<H261Storage*>(H261AllocPtrClear(sizeof(H261Storage)));
  if (!storage) return LastMemoryError();
  // Attached before the steps that can fail, so that after an error the instance still holds the
  // block and H261_DClose can release it.
  SetInstanceStorage(self, storage);
  storage->self = self;
  if (const ResultCode error = OpenBaseDecompressor(self, storage->delegate)) return error;
  return H261_DLoadSharedGlobals(*storage);
}

// Takes a pointer, not a reference, because there is no storage if the allocation in H261_DOpen
// failed; that counts as success.
ResultCode H261_DClose(H261Storage* storage, ComponentInstance self) {
  if (!storage) return ResultOK;
  ReleaseInstance(storage->delegate);
  // The shared globals serve all instances, so only the last one disposes of them. They are
  // reached through the storage, which therefore has to outlive this call.
  if (IsLastInstance(self)) H261_DDisposeSharedGlobals(*storage);
  H261DisposeDecoder(storage->decoder);
  FreeBlock(storage->wanted_formats);
  H261FreePtr(storage);
  // Without this the instance would keep a dangling pointer, and H261_DOpen would take it for
  // storage already set up.
  SetInstanceStorage(self, nullptr);
  return ResultOK;
}

// The record comes from the shared globals, so H261_DOpen must have loaded them first.
ResultCode H261_DGetCodecInfo(H261Storage& storage, CodecInfoRecord* info) {
  if (!info) return ErrBadParameter;
  CopyBytes(*storage.shared->codec_info, info, sizeof *info);
  return ResultOK;
}

// Declared ahead of its body because the table names it and the body reads the table.
bool H261_DCanDo(H261Storage& storage, int16_t selector);

using namespace ImageCodecCalls;
using namespace BaseCodecCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kFirstGeneric, kRegister),
    Serve<ComponentVersion3000B>(kVersion),
    Serve<H261_DCanDo>(kSupportsSelector),
    Serve<H261_DClose>(kClose),
    Serve<H261_DOpen>(kOpen),

    Refuse(kDescribeCodec, kLastImageCodecCall),
    Serve<H261_DGetCodecInfo>(kDescribeCodec),
    Delegate(kCheckDecompressRequest, kDecompressBand),
    Serve<ForwardBusyToBase<H261Storage>>(kIsSequenceBusy),
    Serve<CodecUnimplemented>(kMeasureCompressedImage),
    Serve<CodecUnimplemented>(kMeasureSimilarity),
    Serve<CodecGenericError>(kCropCompressedData),
    Delegate(kFlushQueuedFrames),
    Delegate(kDropQueuedFrames),

    Serve<H261_DPreflight>(kNegotiateDestination),
    Serve<H261_DInitialize>(kInitialize),
    Serve<H261_DBeginBand>(kPrepareBand),
    Serve<H261_DDrawBand>(kRenderBand),
    Serve<NoOpHandler>(kFinishBand),
    Serve<NoOpHandler>(kLockForQueue),
    Serve<NoOpHandler>(kUnlockAfterQueue));
// clang-format on

bool H261_DCanDo(H261Storage& storage, int16_t selector) {
  return Supports(kSelectors, selector, storage.delegate);
}

}  // namespace

// The member pointer tells the dispatcher where the storage keeps the base decompressor, for the
// selectors that the table delegates.
FERROLINK_EXPORT Slot H261_DComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &H261Storage::delegate);
}

}  // namespace ferrolink::h261
