// The Video 1 decompressor, on the base image decompressor. A frame is one band.
#include "codecs/video/msvideo1/blocks.h"
#include "codecs/video/msvideo1/format.h"
#include "frame/instance.h"
#include "frame/own_resources.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"

namespace ferrolink::msvideo1 {
namespace {

constexpr int16_t kCodecInfoResource = -19067;

struct MSVCGlobals {
  ComponentInstance self;
  ComponentInstance delegate;
  // Taken from the image description at preflight, and not checked until a band begins.
  int16_t depth;
};

// What drawing needs to know of one frame. `MSVC_CDBeginBand` fills it and `MSVC_CDDrawBand` reads
// it in place of the globals, so a preflight in between does not change a frame already prepared.
struct MSVCFrame {
  PictureRows rows;
  size_t length;
  int16_t depth;
};

ResultCode MSVC_CDOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<MSVCGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = self;
  return OpenBaseDecompressor(self, globals->delegate);
}

ResultCode MSVC_CDClose(MSVCGlobals* globals) {
  // Without storage there is no base instance to release either.
  if (!globals) return ResultOK;
  // The base instance is found through the globals, so it is released before they are freed.
  ReleaseInstance(globals->delegate);
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode MSVC_CDGetCodecInfo(MSVCGlobals& globals, CodecInfoRecord* info) {
  return LoadCodecInfo(globals.self, kCodecInfoResource, info);
}

// A bound, not the frame's own length.
ResultCode MSVC_CDGetCompressedImageSize(MSVCGlobals&, ImageDescHandle description, const uint8_t*, int32_t,
                                         const DataProcRecord*, int32_t* size) {
  if (!description || !size) return ErrBadParameter;
  // Worked out in 64 bits, as the product can pass the 32-bit answer. 640 x 480 gives 1,228,800,
  // but 30,000 x 30,000 gives 3,600,000,000 and is refused below.
  const int64_t bytes = int64_t{4} * (*description)->width * (*description)->height;
  // The product is negative when just one side is.
  if (bytes < 0 || bytes > INT32_MAX) return ErrBadParameter;
  *size = static_cast<int32_t>(bytes);
  return ResultOK;
}

// Has to run before `MSVC_CDBeginBand`, which relies on the depth stored here. An odd depth is not
// refused yet: whatever is not 8 asks for 16-bit pixels.
ResultCode MSVC_CDPreflight(MSVCGlobals& globals, DecompressParamBlock* params) {
  const ImageDescRecord& image = **params->description;
  globals.depth = image.depth;

  CodecCapsRecord& caps = *params->capabilities;
  AskForWholeFrames(caps, image.height);
  caps.wanted_pixel_size = image.depth == 8 ? 8 : 16;
  // The pixels missing from the last block, since the decoders draw whole blocks. With a block
  // side of 4, a width of 318 gives 2 and a width of 320 gives 0. The mask works because the side
  // is a power of two.
  caps.extend_width = static_cast<int16_t>(-image.width & (kBlockSide - 1));
  caps.extend_height = static_cast<int16_t>(-image.height & (kBlockSide - 1));
  return ResultOK;
}

ResultCode MSVC_CDInitialize(MSVCGlobals&, BandCodecSetupRecord* setup) {
  // The base makes room for each frame's record by this size, and the two calls below cast that
  // room to `MSVCFrame`.
  setup->frame_record_size = sizeof(MSVCFrame);
  return ResultOK;
}

ResultCode MSVC_CDBeginBand(MSVCGlobals& globals, DecompressParamBlock* params, BandDrawRecord* band) {
  // Only these two depths have a decoder, and `MSVC_CDDrawBand` counts on that when it takes all
  // but 8 to be 16.
  if (globals.depth != 8 && globals.depth != 16) return ErrBadCompressedData;
  // The decoders write pixels at the coded depth and convert nothing, so the destination must have
  // the same one.
  if (params->destination.pixel_size != globals.depth) return ErrUnsupportedDestination;

  auto& frame = *static_cast<MSVCFrame*>(band->frame_record);
  const int width = (*params->description)->width, height = (*params->description)->height;
  if (const ResultCode error = PlacePicture(*params, width, height, frame.rows)) return error;
  // The limit is a frame in which every block takes its longest form. The first factor is 64 bits
  // wide, which keeps the whole product so.
  frame.length = FrameLength(*params, uint64_t{kLongestBlockBytes} * BlocksOf(width) * BlocksOf(height));
  frame.depth = globals.depth;
  band->base = frame.rows.top;
  return ResultOK;
}

ResultCode MSVC_CDDrawBand(MSVCGlobals&, BandDrawRecord* band) {
  const auto& frame = *static_cast<const MSVCFrame*>(band->frame_record);
  ByteSpan data;
  // The decoders read straight through the span and cannot ask for more, so the whole frame is
  // loaded before either starts.
  if (const ResultCode error = LoadWholeFrame(band->data, frame.length, band->load_data, data)) return error;
  return frame.depth == 8 ? MSVideo1Decode8(frame.rows, data) : MSVideo1Decode16(frame.rows, data);
}

// Needed ahead of the table, which refers to it and is in turn read by it.
bool MSVC_CDCanDo(MSVCGlobals& globals, int16_t selector);

using namespace ImageCodecCalls;
using namespace BaseCodecCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kFirstGeneric, kRegister),
    Serve<ComponentVersion3000B>(kVersion),
    Serve<MSVC_CDCanDo>(kSupportsSelector),
    Serve<MSVC_CDClose>(kClose),
    Serve<MSVC_CDOpen>(kOpen),

    Refuse(kDescribeCodec, kLastImageCodecCall),
    Serve<MSVC_CDGetCodecInfo>(kDescribeCodec),
    Delegate(kCheckDecompressRequest, kDecompressBand),
    Serve<ForwardBusyToBase<MSVCGlobals>>(kIsSequenceBusy),
    Serve<MSVC_CDGetCompressedImageSize>(kMeasureCompressedImage),
    Delegate(kFlushQueuedFrames),
    Delegate(kDropQueuedFrames),

    Serve<MSVC_CDPreflight>(kNegotiateDestination),
    Serve<MSVC_CDInitialize>(kInitialize),
    Serve<MSVC_CDBeginBand>(kPrepareBand),
    Serve<MSVC_CDDrawBand>(kRenderBand),
    Serve<NoOpHandler>(kFinishBand, kUnlockAfterQueue));
// clang-format on

bool MSVC_CDCanDo(MSVCGlobals& globals, int16_t selector) {
  // The base instance goes along for the selectors that the table delegates.
  return Supports(kSelectors, selector, globals.delegate);
}

}  // namespace

// The entry for all calls. Those the table delegates go to the instance held in the named field,
// which `MSVC_CDOpen` fills.
FERROLINK_EXPORT Slot MSVC_CDComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &MSVCGlobals::delegate);
}

}  // namespace ferrolink::msvideo1
