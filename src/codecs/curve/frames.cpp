// Prepares frames, each in a slot of its own, and draws or probes them.
#include "codecs/curve/decompressor.h"
#include "codecs/curve/interpreter.h"
#include "codecs/curve/stream.h"
#include "frame/guards.h"

namespace ferrolink::curve {
namespace {

// Any one of these makes `CurvePrepareBand` rebuild the inverse table for a destination of 8 bits
// or fewer, even if there is one already.
constexpr uint32_t kColorChanges =
    kConditionNewDescription | kConditionNewDepth | kConditionNewColorTable | kConditionNewDestination;
// A stream of 70000 bytes is loaded as 32768, 32768 and 4464.
constexpr int32_t kSpoolPieceBytes = 0x8000;

void FreeSlot(FrameSlot& slot) {
  CurveFreeWorkspace(slot.workspace);
  FreeBlock(slot.colors);
  FreeBlock(slot.spool);
  // This gives up the owner too, so the slot can be taken again, and leaves no pointer to a freed
  // block.
  slot = {};
}

// Slots are taken in order and only ever given up together, so the owned ones come first.
FrameSlot* SlotFor(CurveGlobals& globals, const CurveFrameRecord& frame) {
  // A frame that has a slot meets it before any free one, so it never takes a second. When other
  // frames own all 31, the answer is null.
  for (FrameSlot& slot : globals.slots) {
    if (!slot.owner) slot.owner = &frame;
    if (slot.owner == &frame) return &slot;
  }
  return nullptr;
}

// After a failure there is no table, so the next frame tries again.
ResultCode BuildInverseTable(HeldColors& colors) {
  const ResultCode error = colors.BuildInverseLookup();
  if (error) colors.Free();
  colors.LockColorLookup();
  return error;
}

// `size` is 0 where the caller does not know it.
ResultCode FindStream(const uint8_t* data, int32_t size, ImageDescHandle description, ByteSpan& stream) {
  // A size of 0 falls back on the description's, and if that is 0 too, the end atom marks the end.
  // A negative size counts as the caller's error here, but as bad data when it comes from the
  // description.
  if (!description || !data || size < 0) return ErrBadParameter;
  if (size == 0) size = (*description)->data_size;
  if (size < 0) return ErrBadCompressedData;
  stream = size == 0 ? StreamUpToEndAtom(data) : ByteSpan(data, size);
  return ResultOK;
}

// A stream is read more than once, so one that comes in pieces is gathered first.
ResultCode Spool(DecompressParamBlock& params, int32_t size, Handle& spool) {
  // The slot may still hold the spool of an earlier frame.
  FreeBlock(spool);
  ResultCode ignored = ResultOK;
  spool = NewLargeMovableBlock(size, &ignored);
  if (!spool) spool = NewMovableBlock(size);
  if (!spool) return LastMemoryError();
  LockMovableBlockHigh(spool);
  for (int32_t done = 0; done < size;) {
    const int32_t piece = std::min(size - done, kSpoolPieceBytes);
    // The loader may point `data` elsewhere, so the copy starts wherever it points afterwards, and
    // the next piece is asked for from just behind this one.
    const uint8_t* data = params.data;
    if (const ResultCode error = params.load_data(&data, piece)) return error;
    std::memcpy(*spool + done, data, piece);
    params.data = data + piece;
    done += piece;
  }
  return ResultOK;
}

ResultCode TakeStream(CurveGlobals& globals, DecompressParamBlock& params, CurveFrameRecord& frame) {
  const int32_t size = (*params.description)->data_size;
  if (params.load_data && size <= 0) return ErrDataProcFailed;
  // A loader alone does not mean spooling: of a stream of 10000 bytes, a buffer of 10000 is read
  // in place, while one of 4096 is gathered.
  const bool spooled = params.load_data && params.buffer_size < size;
  frame.slot = SlotFor(globals, frame);
  if (!frame.slot) return spooled ? ErrDataProcFailed : ErrOutOfMemory;
  if (!spooled) return FindStream(params.data, params.buffer_size, params.description, frame.stream);
  if (const ResultCode error = Spool(params, size, frame.slot->spool)) return error;
  // The span points into the locked spool, so it holds until the slot is freed or spools again.
  frame.stream = {*frame.slot->spool, static_cast<size_t>(size)};
  return ResultOK;
}

// Two 16-bit coordinates can lie 65535 apart, more whole pixels than a `Fixed16` can hold, so the
// product is made wide and then saturated.
Fixed16 ToFixed(int pixels) { return Saturate(MulFixedToWide(pixels, kFixedOne)); }

// Matrix, rectangle and clip all move by the map's corner: on a map whose left is 100, a
// destination that starts at 120 starts at 20.
void TakeDestination(const DecompressParamBlock& params, CurveFrameRecord& frame) {
  const PixelMapRecord& map = params.destination;
  const int left = map.bounds.left, top = map.bounds.top;
  frame.matrix = params.matrix ? *params.matrix : kIdentityMatrix;
  TranslateMatrixBy(&frame.matrix, ToFixed(-left), ToFixed(-top));

  // A map can be wider than its own coordinates can say; what lies beyond them is not drawn.
  if (Rect16 rect; IntersectRects(&params.destination_rect, &map.bounds, &rect)) {
    // The rectangle lies within the map, so no difference is negative and only the upper end needs
    // a limit: from -32768 to 32767 is 65535, which becomes 32767.
    const auto local = [](int value) { return static_cast<int16_t>(std::min<int>(value, INT16_MAX)); };
    frame.destination_rect = {local(rect.top - top), local(rect.left - left), local(rect.bottom - top),
                              local(rect.right - left)};
  }
  if (params.mask_region) {
    // Only the region's box is kept, which is exact for a rectangle alone.
    // `CurveNegotiateDestination` adds the masking capability for no other shape.
    const Rect16 box = (*params.mask_region)->bounds;
    frame.has_clip = true;
    frame.clip = {ToFixed(box.left - left), ToFixed(box.top - top), ToFixed(box.right - left),
                  ToFixed(box.bottom - top)};
  }
  frame.base = map.base;
  frame.row_bytes = PixelMapRowBytes(&map);
  frame.pixel_size = map.pixel_size;
  frame.pixel_format = map.Format();
  frame.black = DevicePixel({}, map.pixel_size);
  frame.device_colors = (*(*CurrentGraphicsDevice())->pixel_map)->color_table;
}

}  // namespace

// A new sequence has new frame records.
ResultCode CurveInitialize(CurveGlobals& globals, BandCodecSetupRecord* setup) {
  // Only the ownership ends. The blocks stay in their slots for the next owners to use or replace.
  for (FrameSlot& slot : globals.slots) slot.owner = nullptr;
  setup->frame_record_size = sizeof(CurveFrameRecord);
  setup->can_decompress_asynchronously = true;
  return ResultOK;
}

ResultCode CurvePrepareBand(CurveGlobals& globals, DecompressParamBlock* params, BandDrawRecord* band) {
  // This clears the slot pointer as well, but `SlotFor` finds the same slot again by the record's
  // address.
  auto& frame = *static_cast<CurveFrameRecord*>(band->frame_record) = {};
  if (params->destination.pixel_size <= 8 && (params->conditions & kColorChanges || !globals.colors.lookup)) {
    if (const ResultCode error = BuildInverseTable(globals.colors)) return error;
  }
  // The stream and its slot must be there before the colour table can be built from them.
  if (const ResultCode error = TakeStream(globals, *params, frame)) return error;
  TakeDestination(*params, frame);
  return CurveBuildColorTable(frame.stream, frame.pixel_size, *frame.slot);
}

// Drawing may allocate, and the end of a queue may have unlocked the table since the frame was prepared.
ResultCode CurveRenderBand(CurveGlobals& globals, BandDrawRecord* band) {
  HeldColors& colors = globals.colors;
  colors.LockColorLookup();
  return CurveInterpretStream(*static_cast<const CurveFrameRecord*>(band->frame_record), Purpose::kDraw,
                              colors.lookup_locked ? *colors.lookup : nullptr);
}

ResultCode CurveLockForQueue(CurveGlobals& globals) {
  globals.colors.LockColorLookup();
  return ResultOK;
}

ResultCode CurveUnlockAfterQueue(CurveGlobals& globals) {
  globals.colors.UnlockColorLookup();
  return ResultOK;
}

// Draws the stream into the one pixel at the point.
ResultCode CurveProbePoint(void*, ImageDescHandle description, const uint8_t* data, int32_t data_size,
                           Point16 point, uint8_t* hit) {
  if (!hit) return ErrBadParameter;
  ByteSpan stream;
  if (const ResultCode error = FindStream(data, data_size, description, stream)) return error;
  // `black` is 0 in the frame below and probing sets no other colour, so a drawn pixel cannot look
  // untouched.
  constexpr uint32_t kUntouched = 0xFFFFFFFF;
  uint32_t pixel = kUntouched;
  // The slot belongs to this call alone and is freed on every way out, so probing disturbs no
  // frame in flight.
  FrameSlot slot = {};
  const AtScopeEnd free([&slot] { FreeSlot(slot); });
  CurveFrameRecord frame = {.stream = stream,
                            .slot = &slot,
                            .matrix = kIdentityMatrix,
                            .base = reinterpret_cast<uint8_t*>(&pixel),
                            .row_bytes = sizeof pixel,
                            .pixel_size = 32,
                            .pixel_format = kFormatARGB,
                            .destination_rect = Rect16::OfSize(1, 1)};
  // The point (30, 12) moves the path by -30 and -12, which brings it to the only pixel.
  TranslateMatrixBy(&frame.matrix, ToFixed(-point.h), ToFixed(-point.v));
  // Probing uses no colours, but this also checks the stream and sizes the workspace that the
  // drawing needs.
  if (const ResultCode error = CurveBuildColorTable(frame.stream, frame.pixel_size, slot)) return error;
  if (const ResultCode error = CurveInterpretStream(frame, Purpose::kProbe, nullptr)) return error;
  *hit = pixel != kUntouched;
  return ResultOK;
}

// Slots without an owner are freed too, as they may still hold blocks from an earlier sequence.
// Frame records point into the slots, so none may be drawn after this.
void FreeFrameResources(CurveGlobals& globals) {
  for (FrameSlot& slot : globals.slots) FreeSlot(slot);
  globals.colors.Free();
}

}  // namespace ferrolink::curve
