// The Animation codec: run-length coded lines, with skips over what the previous frame left right.
// One entry function serves the compressor and the decompressor, and both answer the whole table.
#include "codecs/animation/compressor.h"
#include "codecs/animation/decompressor.h"
#include "codecs/animation/queries.h"
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/own_resources.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::animation {
namespace {

constexpr auto ComponentVersion30016 = ComponentVersion<0x00030016>;
constexpr int16_t kCodecInfoResource = -19135;

// The value belongs to the component, not to one instance, and is null until some instance has
// joined.
RLESharedGlobals** SharedGlobals(ComponentInstance self) {
  return static_cast<RLESharedGlobals**>(ComponentGlobalValue(self));
}

// The squares table starts without data; the compressor fills it when it needs it.
ResultCode JoinSharedGlobals(RLEGlobals& globals) {
  // The first instance to open makes the shared block and later ones find it. The block comes
  // cleared, so its `squares` reads as null until a handle is put in.
  RLESharedGlobals** shared = SharedGlobals(globals.self);
  if (!shared) {
    shared = HandleOf<RLESharedGlobals>(NewClearedMovableBlock(sizeof(RLESharedGlobals)));
    if (!shared) return LastMemoryError();
    SetComponentGlobalValue(globals.self, shared);
  }
  // Tested apart from the block itself: if an earlier open made the block but then failed to get
  // this handle, the next open makes up for it.
  if (!(*shared)->squares) {
    const Handle squares = NewEmptyMovableBlock();
    if (!squares) return LastMemoryError();
    (*shared)->squares = HandleOf<RLESquaresTable>(squares);
  }
  globals.compressor.squares = (*shared)->squares;
  return ResultOK;
}

// The shared handle enters `globals.compressor` only after the base decompressor has opened, so an
// instance that fails earlier has no `squares` for `RLE_CDClose` to deal with.
ResultCode SetUp(RLEGlobals& globals) {
  const SharedZoneScope zone(globals.self);
  if (const ResultCode error = OpenBaseDecompressor(globals.self, globals.delegate)) return error;
  globals.own_type = OwnDescription(globals.self).type;
  if (const ResultCode error = JoinSharedGlobals(globals)) return error;
  globals.decompressor.wanted_formats = HandleOf<PixelFormat>(NewMovableBlock(kPixelFormatListBytes));
  // Reports whether the allocation just above worked, so no other memory call may come between the
  // two.
  return LastMemoryError();
}

// Serves both a normal close and an open that failed halfway. The shared blocks are not freed,
// because the component's value still refers to them and the next instance takes them up again.
ResultCode RLE_CDClose(RLEGlobals* globals) {
  if (!globals) return ResultOK;
  ReleaseInstance(globals->delegate);
  if (globals->compressor.squares && IsLastInstance(globals->self)) {
    MakeMovableBlockPurgeable(globals->compressor.squares);
  }
  FreeDecompressorState(globals->decompressor);
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode RLE_CDOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<RLEGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = self;
  const ResultCode error = SetUp(*globals);
  if (error) {
    // The instance must lose its pointer before the block is freed. A close that still follows
    // then passes null, which `RLE_CDClose` accepts.
    SetInstanceStorage(self, nullptr);
    RLE_CDClose(globals);
  }
  return error;
}

ResultCode RLE_CDGetCodecInfo(RLEGlobals& globals, CodecInfoRecord* info) {
  RLESharedGlobals** shared = SharedGlobals(globals.self);
  // `CopyCodecInfo` gets a reference to a field inside a movable block, so the block has to stay
  // where it is until the call returns.
  const BlockLock lock(shared);
  return CopyCodecInfo(globals.self, kCodecInfoResource, (*shared)->codec_info, info);
}

ResultCode RLE_CDBusy(RLEGlobals& globals, SequenceId sequence) {
  // Only an instance opened as the decompressor asks its base; as the compressor it answers
  // `ResultOK` at once.
  return globals.own_type == kImageDecompressorType ? DelegateIsSequenceBusy(globals, sequence) : ResultOK;
}

// Declared ahead of its body because the table names this function and the body reads the table.
bool RLE_CDCanDo(RLEGlobals& globals, int16_t selector);

using namespace ImageCodecCalls;
using namespace BaseCodecCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kFirstGeneric, kRegister),
    Serve<ComponentVersion30016>(kVersion),
    Serve<RLE_CDCanDo>(kSupportsSelector),
    Serve<RLE_CDClose>(kClose),
    Serve<RLE_CDOpen>(kOpen),

    Refuse(kDescribeCodec, kLastImageCodecCall),
    Serve<RLE_CDGetCodecInfo>(kDescribeCodec),
    Serve<RLE_CDGetCompressionTime>(kEstimateCompressTime),
    Serve<RLE_CDGetMaxCompressionSize>(kWorstCaseCompressedSize),
    Serve<RLE_CDPreCompress>(kCheckCompressRequest),
    Serve<RLE_CDBandCompress>(kCompressBand),
    Delegate(kCheckDecompressRequest, kDecompressBand),
    Serve<RLE_CDBusy>(kIsSequenceBusy),
    Serve<RLE_CDGetCompressedImageSize>(kMeasureCompressedImage),
    Delegate(kFlushQueuedFrames),
    Serve<RLE_CDHitTestData>(kProbePoint),
    Serve<RLE_CDGetMaxCompressionSizeWithSources>(kWorstCaseSizeWithSources),
    Delegate(kDropQueuedFrames),
    Serve<RLE_CDHitTestDataWithFlags>(kProbePointWithFlags),

    Serve<RLE_CDPreflight>(kNegotiateDestination),
    Serve<RLE_CDInitialize>(kInitialize),
    Serve<RLE_CDBeginBand>(kPrepareBand),
    Serve<RLE_CDDrawBand>(kRenderBand),
    Serve<NoOpHandler>(kFinishBand),
    Serve<RLE_CDQueueStarting>(kLockForQueue),
    Serve<RLE_CDQueueStopping>(kUnlockAfterQueue));
// clang-format on

bool RLE_CDCanDo(RLEGlobals& globals, int16_t selector) {
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

FERROLINK_EXPORT Slot RLE_CDComponentDispatch(ComponentCallBlock* call, void* storage) {
  // The member pointer tells `Dispatch` where in the instance's storage the base component is
  // kept, for the selectors marked `Delegate`.
  return Dispatch(kSelectors, call, storage, &RLEGlobals::delegate);
}

}  // namespace ferrolink::animation
