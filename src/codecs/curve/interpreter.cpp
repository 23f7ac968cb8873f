/*
 * Walks a frame's atoms in two passes that meet in the frame's slot. `CurveBuildColorTable` turns
 * the colours into device pixels and sizes the workspace. `CurveInterpretStream` then keeps the
 * current settings in a `DrawingState` and renders each path with what the atoms before it have
 * set. It takes the prepared colours one after the other, so the first pass must have succeeded on
 * the same stream.
 */
#include "codecs/curve/interpreter.h"

#include "codecs/curve/renderer.h"
#include "codecs/curve/span_writers.h"
#include "codecs/curve/stream.h"
#include "frame/guards.h"

namespace ferrolink::curve {
namespace {

int32_t Signed(ByteReader& data) { return static_cast<int32_t>(data.Big32()); }

ResultCode ReserveColors(FrameSlot& slot, size_t count) {
  // `sizeof` does not evaluate its operand, so `colors` may still be null here.
  const size_t size = count * sizeof **slot.colors;
  // A block left by an earlier frame is kept if it is large enough. Without one, even a count of 0
  // allocates, as both passes dereference the handle.
  if (slot.colors && MovableBlockSize(slot.colors) >= size) return ResultOK;
  FreeBlock(slot.colors);
  slot.colors = HandleOf<uint32_t>(NewMovableBlock(size));
  if (!slot.colors) return LastMemoryError();
  LockMovableBlock(slot.colors);
  return ResultOK;
}

// What the atoms so far have set.
struct DrawingState {
  CurveRenderRecord record;
  // Moves on by one with each colour atom, in the order in which the first pass stored them.
  const uint32_t* next_color;
  // Points into the stream, so the stream must stay in place until the last path is drawn.
  ByteSpan stops;
  // Kept apart because the record has one field for both, and the kind of gradient may be set
  // after either.
  Fixed16 angle = 0, radius = 0;
  // The record points here while a transfer is set, so the state must not be copied or moved then.
  TransferRecord transfer;
};

CurveRenderRecord StartRecord(const CurveFrameRecord& frame, Purpose purpose,
                              const ColorLookupRecord* inverse_table) {
  return {.workspace = frame.slot->workspace,
          .fill_rule = kFillEvenOdd,
          .matrix = &frame.matrix,
          .clip = frame.has_clip ? &frame.clip : nullptr,
          .color = frame.black,
          .anti_aliasing = purpose == Purpose::kDraw,
          .pen_width = kFixedOne,
          .miter_limit = kFixedOne,
          .base = frame.base,
          .destination_rect = &frame.destination_rect,
          .row_bytes = frame.row_bytes,
          .pixel_size = frame.pixel_size,
          .pixel_format = frame.pixel_format,
          .inverse_table = inverse_table,
          .color_table = frame.device_colors ? *frame.device_colors : nullptr};
}

// Probing needs these too, because they decide which pixels a path covers.
void SetShape(CurveRenderRecord& record, FourCharTag type, ByteReader data) {
  switch (type) {
    case kFillRuleAtom: record.fill_rule = Signed(data); break;
    case kPenWidthAtom: record.pen_width = Signed(data); break;
    case kMiterLimitAtom: record.miter_limit = Signed(data); break;
    case kJoinStyleAtom: record.join_style = Signed(data); break;
    case kCapStyleAtom: record.cap_style = Signed(data); break;
    default: break;
  }
}

void SetTransfer(DrawingState& state, ByteReader data) {
  // An atom too short for a transfer record thus ends the earlier transfer instead of leaving it
  // in force.
  state.record.transfer = nullptr;
  if (!data.Has(kStoredTransferBytes)) return;
  state.transfer = ReadTransferRecord(data);
  CurvePrepareTransfer(state.transfer);
  state.record.transfer = &state.transfer;
}

void SetPaint(DrawingState& state, FourCharTag type, ByteReader data) {
  CurveRenderRecord& record = state.record;
  switch (type) {
    case kColorAtom: record.color = *state.next_color++; break;
    case kAntiAliasingAtom: record.anti_aliasing = data.Big32() != 0; break;
    case kGradientKindAtom: record.gradient_kind = Signed(data); break;
    case kGradientAngleAtom: state.angle = Signed(data); break;
    case kGradientRadiusAtom: state.radius = Signed(data); break;
    // Braces evaluate from left to right, so x is read before y.
    case kGradientCentreAtom: record.centre = {Signed(data), Signed(data)}; break;
    case kGradientStopsAtom:
      // Bytes at the end that do not make up a whole stop are left out.
      state.stops = data.Take(data.Remaining() - data.Remaining() % kGradientStopBytes);
      break;
    case kTransferAtom: SetTransfer(state, data); break;
    default: break;
  }
}

}  // namespace

uint32_t DevicePixel(ColorARGB16 color, int pixel_size) {
  const ColorRGB16 rgb = {color.red, color.green, color.blue};
  return ReplicatePixel(ColorToDeviceIndex(&rgb), pixel_size, color.alpha);
}

ResultCode CurveBuildColorTable(ByteSpan stream, int pixel_size, FrameSlot& slot) {
  size_t count = 0;
  // The first walk only counts, so that the table gets its full size before any pixel is stored.
  const auto count_colors = [&count](FourCharTag type, ByteReader) {
    count += type == kColorAtom;
    return ResultOK;
  };
  if (const ResultCode error = ForEachAtom(stream, count_colors)) return error;
  if (const ResultCode error = ReserveColors(slot, count)) return error;

  uint32_t* next_color = *slot.colors;
  // Must start out as in `StartRecord`, or a path ahead of the first fill rule atom would be sized
  // for another rule than it is drawn with.
  int32_t fill_rule = kFillEvenOdd;
  return ForEachAtom(stream, [&](FourCharTag type, ByteReader data) {
    if (type == kColorAtom) {
      *next_color++ = DevicePixel({data.Big16(), data.Big16(), data.Big16(), data.Big16()}, pixel_size);
    } else if (type == kFillRuleAtom) {
      fill_rule = Signed(data);
    } else if (type == kPathAtom) {
      // All paths share one workspace, which goes in and comes back for each of them. The slot
      // takes the result even when it is null.
      slot.workspace = CurveSizeWorkspace(slot.workspace, data.Position(), fill_rule);
      if (!slot.workspace) return ErrOutOfMemory;
    }
    return ResultOK;
  });
}

ResultCode CurveInterpretStream(const CurveFrameRecord& frame, Purpose purpose,
                                const ColorLookupRecord* inverse_table) {
  // Copies the workspace pointer and the start of the colours out of the slot, so the first pass
  // must be over.
  DrawingState state = {StartRecord(frame, purpose, inverse_table), *frame.slot->colors};
  CurveRenderRecord& record = state.record;
  return ForEachAtom(frame.stream, [&](FourCharTag type, ByteReader data) {
    if (type == kPathAtom) {
      record.path = data.Position();
      // Chosen only now, so the atoms for kind, angle and radius may come in any order before the
      // path.
      record.angle_or_radius = record.gradient_kind == kGradientLinear ? state.angle : state.radius;
      return CurveRenderPathRecord(record, state.stops);
    }
    SetShape(record, type, data);
    // When probing, colour, gradient and transfer atoms have no effect, and the record keeps its
    // black and hard edges.
    if (purpose == Purpose::kDraw) SetPaint(state, type, data);
    return ResultOK;
  });
}

}  // namespace ferrolink::curve
