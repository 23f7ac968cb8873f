// The Graphics codec: lossless blocks of 4 x 4 indexes, each with as few colours as it needs.
// One entry function serves the compressor and the decompressor, and both answer the whole table.
#include "codecs/graphics/compressor.h"
#include "codecs/graphics/decompressor.h"
#include "codecs/graphics/queries.h"
#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::graphics {
namespace {

constexpr auto SMC_CDVersion = ComponentVersion<0x00030015>;

ResultCode SMC_CDOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<SMCGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = self;
  globals->own_type = OwnDescription(self).type;
  // The calls that the table delegates go to this instance.
  if (const ResultCode error = OpenBaseDecompressor(self, globals->delegate)) return error;
  globals->decompressor.wanted_formats = HandleOf<PixelFormat>(NewMovableBlock(kPixelFormatListBytes));
  // The list's handle is not tested; the memory error of its allocation is the answer.
  return LastMemoryError();
}

// Whichever side of the codec made them.
void SMCReleaseCaches(SMCGlobals& globals) {
  FreeBlock(globals.compressor.caches);
  // This also resets the depth and the lock flag, which describe the freed block.
  SMCDisposeCaches(globals.decompressor);
}

// Without storage there is nothing to release. The globals go last, since each step before reads
// its handle from them.
ResultCode SMC_CDClose(SMCGlobals* globals) {
  if (!globals) return ResultOK;
  ReleaseInstance(globals->delegate);
  SMCReleaseCaches(*globals);
  FreeBlock(globals->decompressor.wanted_formats);
  globals->decompressor.colors.Free();
  FreeFixedBlock(globals);
  return ResultOK;
}

// Only an instance opened as a decompressor passes the question to its delegate. A compressor
// answers at once that nothing is pending.
ResultCode SMC_CDBusy(SMCGlobals& globals, SequenceId sequence) {
  return globals.own_type == kImageDecompressorType ? DelegateIsSequenceBusy(globals, sequence) : ResultOK;
}

// Declared ahead of the table, which names it, while its body in turn reads the table.
bool SMC_CDCanDo(SMCGlobals& globals, int16_t selector);

using namespace ImageCodecCalls;
using namespace BaseCodecCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kFirstGeneric, kRegister),
    Serve<SMC_CDVersion>(kVersion),
    Serve<SMC_CDCanDo>(kSupportsSelector),
    Serve<SMC_CDClose>(kClose),
    Serve<SMC_CDOpen>(kOpen),

    Refuse(kDescribeCodec, kLastImageCodecCall),
    Serve<SMC_CDGetCodecInfo>(kDescribeCodec),
    Serve<SMC_CDGetCompressionTime>(kEstimateCompressTime),
    Serve<SMC_CDGetMaxCompressionSize>(kWorstCaseCompressedSize),
    Serve<SMC_CDPreCompress>(kCheckCompressRequest),
    Serve<SMC_CDBandCompress>(kCompressBand),
    Delegate(kCheckDecompressRequest, kDecompressBand),
    Serve<SMC_CDBusy>(kIsSequenceBusy),
    Serve<SMC_CDGetCompressedImageSize>(kMeasureCompressedImage),
    Delegate(kFlushQueuedFrames),
    Delegate(kDropQueuedFrames),

    Serve<SMC_CDPreflight>(kNegotiateDestination),
    Serve<SMC_CDInitialize>(kInitialize),
    Serve<SMC_CDBeginBand>(kPrepareBand),
    Serve<SMC_CDDrawBand>(kRenderBand),
    Serve<NoOpHandler>(kFinishBand),
    Serve<SMC_CDQueueStarting>(kLockForQueue),
    Serve<SMC_CDQueueStopping>(kUnlockAfterQueue));
// clang-format on

bool SMC_CDCanDo(SMCGlobals& globals, int16_t selector) {
  // Reads the table that also dispatches the calls, so a selector added or refused there changes
  // this answer too.
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

// The storage is the SMCGlobals that SMC_CDOpen made. The member pointer shows where in it the
// delegate is found for calls that are handed on.
FERROLINK_EXPORT Slot SMC_CDComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &SMCGlobals::delegate);
}

}  // namespace ferrolink::graphics
