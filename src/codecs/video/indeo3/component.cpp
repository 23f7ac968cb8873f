// The Indeo Video 3 decompressor, on the base image decompressor. One entry serves its four codec types.
#include "codecs/video/indeo3/globals.h"
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/own_resources.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::indeo3 {
namespace {

constexpr auto Indeo32_CDVersion = ComponentVersion<2>;
constexpr int16_t kCodecInfoResource = -19059;
constexpr size_t kOfferedFormatsBytes = 20;

// The codec information stays in memory while any instance is open.
ResultCode Indeo32_CDLoadSharedInfo(Indeo32Globals& globals) {
  // The value belongs to the component and not to an instance, so the first open makes the block
  // and later ones find it here.
  auto* shared = static_cast<Handle*>(ComponentGlobalValue(globals.self));
  if (!shared) {
    const SharedZoneScope zone(globals.self);
    // Cleared, so that `info` below is null on the first load and takes the loading branch.
    shared = static_cast<Handle*>(NewClearedFixedBlock(sizeof(Handle)));
    if (!shared) return LastMemoryError();
    SetComponentGlobalValue(globals.self, shared);
  }
  Handle& info = *shared;
  // A purgeable block can lose its contents while its handle lives on. The handle is then set but
  // points to null, so both levels are tested before the resource is taken as loaded.
  if (info && *info) {
    MakeMovableBlockUnpurgeable(info);
  } else {
    FreeBlock(info);
    if (const ResultCode error =
            LoadOwnResource(globals.self, kCodecInfoResourceType, kCodecInfoResource, info)) {
      // The component value is reset along with the block, or the next open would find a pointer
      // to freed memory.
      FreeFixedBlock(shared);
      SetComponentGlobalValue(globals.self, nullptr);
      return error;
    }
  }
  // Set only once the resource is loaded. `Indeo32_CDClose` tests this field before it touches the
  // shared handle.
  globals.codec_info = shared;
  return ResultOK;
}

// Builds the instance in steps and returns at the first error, leaving in the globals what was
// made so far. The shared information comes after `self` is set, because the loader finds the
// component through it.
ResultCode Indeo32_CDOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<Indeo32Globals>(self);
  if (!globals) return LastMemoryError();
  globals->self = self;
  if (const ResultCode error = OpenBaseDecompressor(self, globals->delegate)) return error;
  if (const ResultCode error = Indeo32_CDLoadSharedInfo(*globals)) return error;
  globals->offered_formats = HandleOf<PixelFormat>(NewMovableBlock(kOfferedFormatsBytes));
  // Reports on the allocation just above, so no other memory call may come between the two.
  return LastMemoryError();
}

// Gives back what the instance owns, and succeeds without storage. The shared codec information is
// not freed.
ResultCode Indeo32_CDClose(Indeo32Globals* globals) {
  if (!globals) return ResultOK;
  // The last instance only lets the information be purged, so a later open can use it again if it
  // is still in memory, and otherwise loads it anew. This reads `self`, so it has to come before
  // the globals are freed.
  if (globals->codec_info && IsLastInstance(globals->self)) MakeMovableBlockPurgeable(*globals->codec_info);
  ReleaseInstance(globals->delegate);
  FreePlanes(*globals);
  FreeBlock(globals->offered_formats);
  // Last, since each step above reads a field of this block.
  FreeFixedBlock(globals);
  return ResultOK;
}

// Follows `codec_info` without a test, and so relies on an open that succeeded.
ResultCode Indeo32_CDGetCodecInfo(Indeo32Globals& globals, CodecInfoRecord* info) {
  return CopyCodecInfo(globals.self, kCodecInfoResource, *globals.codec_info, info);
}

// An estimate, not the frame's own length: five bytes for each 2 x 2 pixels.
ResultCode Indeo32_CDGetCompressedImageSize(Indeo32Globals&, ImageDescHandle description, const uint8_t*,
                                            int32_t, const DataProcRecord*, int32_t* size) {
  // Odd sides round up to whole squares: 5 x 3 pixels count as 3 x 2 squares, which makes 30
  // bytes.
  if (!description || !size) return ErrBadParameter;
  *size = ((*description)->height + 1) / 2 * (((*description)->width + 1) / 2) * 5;
  return ResultOK;
}

// Cells are predicted from their neighbours and from other frames, so none can be cut out.
constexpr auto Indeo32_CDTrimImage = CodecUnimplemented;

// Declared ahead because the table names this function, while its body reads the table.
bool Indeo32_CDCanDo(Indeo32Globals& globals, int16_t selector);

using namespace ImageCodecCalls;
using namespace BaseCodecCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kFirstGeneric, kRegister),
    Serve<Indeo32_CDVersion>(kVersion),
    Serve<Indeo32_CDCanDo>(kSupportsSelector),
    Serve<Indeo32_CDClose>(kClose),
    Serve<Indeo32_CDOpen>(kOpen),

    Refuse(kDescribeCodec, kLastImageCodecCall),
    Serve<Indeo32_CDGetCodecInfo>(kDescribeCodec),
    Delegate(kCheckDecompressRequest, kDecompressBand),
    Serve<ForwardBusyToBase<Indeo32Globals>>(kIsSequenceBusy),
    Serve<Indeo32_CDGetCompressedImageSize>(kMeasureCompressedImage),
    Serve<CodecUnimplemented>(kMeasureSimilarity),
    Serve<Indeo32_CDTrimImage>(kCropCompressedData),
    Delegate(kFlushQueuedFrames),
    Delegate(kDropQueuedFrames),

    Serve<Indeo32_CDPreflight>(kNegotiateDestination),
    Serve<Indeo32_CDInitialize>(kInitialize),
    Serve<Indeo32_CDBeginBand>(kPrepareBand),
    Serve<Indeo32_CDDrawBand>(kRenderBand),
    Serve<NoOpHandler>(kFinishBand, kUnlockAfterQueue));
// clang-format on

bool Indeo32_CDCanDo(Indeo32Globals& globals, int16_t selector) {
  // Reads the table that also drives the dispatch, so a selector added there is reported here
  // without a second list.
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

// The member pointer tells the dispatcher which field holds the base instance, the target of the
// table's `Delegate` entries.
FERROLINK_EXPORT Slot Indeo32_CDComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &Indeo32Globals::delegate);
}

}  // namespace ferrolink::indeo3
