// The Curve decompressor: draws vector streams, and builds and measures their paths for other components.
#include "codecs/curve/decompressor.h"
#include "codecs/curve/path_calls.h"
#include "codecs/curve/renderer.h"
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/own_resources.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::curve {
namespace {

// One selector table routes each component call to a handler or to the base decompressor, which
// CurveOpen opens as the delegate. The base in turn has frames drawn through the prepare and
// render calls that the table serves. The handlers share the instance's CurveGlobals, made by
// CurveOpen and freed by CurveClose; the few that take an untyped pointer instead do without them.
constexpr int16_t kCodecInfoResource = -19100;
// The table refuses the codec calls from kDescribeCodec up to this one, yet serves kDescribeCodec
// itself, so an entry for a single call must prevail over the range around it.
constexpr int16_t kLastRefusedCodecCall = 0x22;

// The storage argument goes unused, as the globals are only made here. The error returns undo
// nothing themselves; the releasing is written in CurveClose.
ResultCode CurveOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<CurveGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = globals->target = self;
  globals->wanted_formats = HandleOf<PixelFormat>(NewMovableBlock(kPixelFormatListBytes));
  if (!globals->wanted_formats) return LastMemoryError();
  // An unlocked movable block may be relocated, which would leave pointers into the format list
  // dangling. The lock comes after the null check, since there is no block to lock before it.
  LockMovableBlock(globals->wanted_formats);
  return OpenBaseDecompressor(self, globals->delegate);
}

ResultCode CurveClose(CurveGlobals* globals) {
  // Without globals there is nothing to release, as when CurveOpen could not get its storage.
  if (!globals) return ResultOK;
  ReleaseInstance(globals->delegate);
  FreeFrameResources(*globals);
  FreeBlock(globals->wanted_formats);
  // The globals go last, because the steps before still read the delegate, the frame resources and
  // the format list from them.
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode CurveDescribeCodec(CurveGlobals& globals, CodecInfoRecord* info) {
  return LoadCodecInfo(globals.self, kCodecInfoResource, info);
}

// The size comes from the description alone; the data is not read.
ResultCode CurveMeasureCompressedImage(void*, ImageDescHandle description, const uint8_t*, int32_t,
                                       const DataProcRecord*, int32_t* size) {
  if (!description || !size) return ErrBadParameter;
  *size = (*description)->data_size;
  return ResultOK;
}

// Declared ahead because the table names this function and its body reads the table.
bool CurveSupportsSelector(CurveGlobals& globals, int16_t selector);

using namespace ImageCodecCalls;
using namespace BaseCodecCalls;
using namespace CurvePathCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kFirstGeneric, kRegister),
    Serve<DelegatingAssignTarget<CurveGlobals>>(kAssignTarget),
    Serve<ComponentVersion30012>(kVersion),
    Serve<CurveSupportsSelector>(kSupportsSelector),
    Serve<CurveClose>(kClose),
    Serve<CurveOpen>(kOpen),

    Refuse(kDescribeCodec, kLastRefusedCodecCall),
    Serve<CurveDescribeCodec>(kDescribeCodec),
    Delegate(kCheckDecompressRequest, kDecompressBand),
    Serve<DelegateIsSequenceBusy<CurveGlobals>>(kIsSequenceBusy),
    Serve<CurveMeasureCompressedImage>(kMeasureCompressedImage),
    Delegate(kFlushQueuedFrames),
    Serve<CurveProbePoint>(kProbePoint),
    Delegate(kDropQueuedFrames),

    Serve<CurveContourLength>(kCurveContourLength),
    Serve<CurvePointAtLength>(kCurvePointAtLength),
    Serve<CurveMakeEmptyPath>(kCurveMakeEmptyPath),
    Serve<CurveContourPointCount>(kCurveContourPointCount),
    Serve<CurveReadPathPoint>(kCurveReadPathPoint),
    Serve<CurveInsertPathPoint>(kCurveInsertPathPoint),
    Serve<CurveWritePathPoint>(kCurveWritePathPoint),
    Serve<CurveFindClosestPoint>(kCurveFindClosestPoint),
    Serve<CurveLengthAtClosestPoint>(kCurveLengthAtClosestPoint),
    Serve<CurveMakeStream>(kCurveMakeStream),
    Serve<CurveAppendAtom>(kCurveAppendAtom),
    Serve<CurveAppendPathAtom>(kCurveAppendPathAtom),
    Serve<CurveAppendEndAtom>(kCurveAppendEndAtom),
    Serve<CurveFindAtom>(kCurveFindAtom),
    Serve<CurveCrossingCoordinate>(kCurveCrossingCoordinate),
    Serve<CurvePrepareWorkspace>(kCurvePrepareWorkspace),
    Serve<CurveReleaseWorkspace>(kCurveReleaseWorkspace),
    Serve<CurveRenderPath>(kCurveRenderPath),

    Serve<CurveNegotiateDestination>(kNegotiateDestination),
    Serve<CurveInitialize>(kInitialize),
    Serve<CurvePrepareBand>(kPrepareBand),
    Serve<CurveRenderBand>(kRenderBand),
    Serve<NoOpHandler>(kFinishBand),
    Serve<CurveLockForQueue>(kLockForQueue),
    Serve<CurveUnlockAfterQueue>(kUnlockAfterQueue));
// clang-format on

bool CurveSupportsSelector(CurveGlobals& globals, int16_t selector) {
  // The delegate goes along because the table alone cannot tell whether the base supports a call
  // that is passed on to it.
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

FERROLINK_EXPORT Slot Curve_CDComponentDispatch(ComponentCallBlock* call, void* storage) {
  // The member pointer tells the dispatcher where in the globals to find the instance that takes
  // the delegated calls.
  return Dispatch(kSelectors, call, storage, &CurveGlobals::delegate);
}

}  // namespace ferrolink::curve
