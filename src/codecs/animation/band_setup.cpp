// Prepares bands, and keeps the tables that drawing them reads.
#include "codecs/animation/chunks.h"
#include "codecs/animation/decompressor.h"
#include "frame/guards.h"

namespace ferrolink::animation {
namespace {

// Which changes call for which part of the set-up.
constexpr uint32_t kColorChanges =
    kConditionNewDescription | kConditionNewDepth | kConditionNewColorTable | kConditionNewDestination;
constexpr uint32_t kPlacementChanges =
    kConditionNewDescription | kConditionNewTransform | kConditionNewSourceRect | kConditionNewDestination;
constexpr uint32_t kDitherChanges =
    kConditionNewDescription | kConditionNewTransferMode | kConditionNewDestination;
constexpr uint32_t kMaskChanges = kConditionNewDescription | kConditionNewMask;
// A new description belongs to every group, because taking one clears all the options and each
// group has to set its own again.
constexpr uint32_t kAnyChange = kColorChanges | kPlacementChanges | kDitherChanges | kMaskChanges;

ResultCode TakeDescription(DecompressorState& state, ImageDescHandle description) {
  const ImageDescRecord& image = **description;
  // Checked before anything is stored, so a refused description leaves the old shape and height in
  // place.
  if (image.width < 0 || image.height < 0) return ErrBadParameter;
  state.options = {};
  state.partial = false;
  state.position = {};
  state.shape = {BitsOfDepth(image.depth), image.width};
  state.height = image.height;
  // Pixels of 16 bits and more carry their own colours; only indexed images need a table.
  return state.shape.depth >= 16 ? ResultOK : state.colors.TakeTable(description);
}

ResultCode BuildLookup(DecompressorState& state, int pixel_size) {
  // Cleared first, so that the returns below which build no index lookup leave it off.
  state.options.remap = false;
  // Deep pixels bound for an indexed destination need the way back from colour to index. Of the
  // indexed images, only those of 8 bits with a table, going to 8 bits or more, get a lookup built
  // here.
  if (state.shape.depth >= 16 && pixel_size <= 8) return state.colors.BuildInverseLookup();
  if (state.shape.depth != 8 || pixel_size < 8 || !state.colors.table) return ResultOK;
  return state.colors.BuildIndexLookup(state.options.remap);
}

// In the shared zone, unless the component serves one application's heap.
ResultCode RLENewSystemHandle(ComponentInstance self, size_t bytes, Handle& handle) {
  const SharedZoneScope zone(self);
  handle = NewMovableBlock(bytes);
  return handle ? ResultOK : LastMemoryError();
}

// The same field carries the mask of changed pixels, which is not one to draw through.
ResultCode BuildMaskRuns(RLEGlobals& globals, const DecompressParamBlock& params) {
  DecompressorState& state = globals.decompressor;
  state.options.mask = params.mask && !(params.conditions & kConditionWantsChangeMask);
  if (!state.options.mask) return ResultOK;
  // The block is made once, empty, and used again for later masks. Runs of an earlier mask stay
  // allocated when there is no mask to draw through.
  if (!state.mask_runs) {
    Handle runs = nullptr;
    if (const ResultCode error = RLENewSystemHandle(globals.self, 0, runs)) return error;
    state.mask_runs = HandleOf<uint16_t>(runs);
  }
  // The new list may need another size, and a locked block cannot move to grow.
  UnlockMaskRuns(state);
  return RLEBuildMaskRunList(*params.mask, state.shape.depth, state.mask_runs);
}

// After a failure there is no routine, so nothing is drawn with half a set-up.
ResultCode UpdateSetUp(RLEGlobals& globals, const DecompressParamBlock& params) {
  DecompressorState& state = globals.decompressor;
  const int pixel_size = params.destination.pixel_size;
  // Cleared before the first step that can fail. A band drawn after a failure then ends in
  // ErrNoDrawRoutine.
  state.routine = {};
  if (params.conditions & kConditionNewDescription) {
    if (const ResultCode error = TakeDescription(state, params.description)) return error;
  }
  if (params.conditions & kColorChanges) {
    if (const ResultCode error = BuildLookup(state, pixel_size)) return error;
  }
  if (params.conditions & kPlacementChanges) {
    state.destination_rect = params.destination_rect;
    state.options.double_size = params.matrix_flags & kMatrixDoubleSize;
  }
  if (params.conditions & kDitherChanges) {
    // Dithering applies only where deep pixels are reduced to 8 bits, and only when the transfer
    // mode asks for it.
    state.options.dither =
        pixel_size == 8 && state.shape.depth >= 16 && params.transfer_mode & kModeDitherFlag;
  }
  if (params.conditions & kMaskChanges) {
    if (const ResultCode error = BuildMaskRuns(globals, params)) return error;
  }
  // Indexes are copied whatever the format, which must not take them past the end of a shallower row.
  if (state.shape.depth <= 8 && pixel_size < state.shape.depth) return ResultOK;
  // Picked last, because the choice depends on the options that the steps above have set.
  state.routine =
      RLEPickLineRoutine(params.transfer_mode, params.destination.Format(), state.shape.depth, state.options);
  return ResultOK;
}

// The routines do not clip.
bool BandFits(const DecompressorState& state, const DecompressParamBlock& params) {
  // An empty band, with start equal to stop, passes. The stop line is exclusive and may equal the
  // height.
  if (params.start_line < 0 || params.start_line > params.stop_line || params.stop_line > state.height)
    return false;
  const int scale = state.routine.scale;
  // At a scale of 2, a band 160 wide and 120 lines high needs a destination of 320 by 240. The
  // rectangle is the one kept from the last placement change.
  return state.shape.width * scale <= state.destination_rect.Width() &&
         (params.stop_line - params.start_line) * scale <= state.destination_rect.Height();
}

ResultCode CheckUnits(DecompressorState& state, RLEChunkWord word) {
  const int unit_code = UnitCode(state.shape.depth);
  // A frame that asks for the check must match the unit code already in the state. A refused frame
  // leaves that code unchanged, while an accepted one stores its own. Images of 24 bits are
  // exempt.
  if (word.AsksForUnitCheck() && state.shape.depth != 24 && unit_code != state.unit_code)
    return ErrNotImplemented;
  state.unit_code = unit_code;
  return ResultOK;
}

// Moves the band's data pointer to the line data.
ResultCode BeginFrame(DecompressorState& state, const DecompressParamBlock& params, BandDrawRecord& band) {
  // If the header cannot be read, no bytes and no lines of an earlier frame are left to draw.
  state.position = {};
  FrameData data =
      band.load_data ? FrameData::InPieces(band.data, params.buffer_size, band.load_data, params.description)
                     : FrameData::Whole(band.data, params.buffer_size, params.description);
  ImageHeader header;
  const ResultCode read = ReadImageHeader(data, state.height, header);
  // Moved before the result is tested, so the caller sees how far reading came even after a
  // failure.
  band.data = data.next;
  if (read) return read;
  if (const ResultCode error = CheckUnits(state, header.word)) return error;
  state.position = {data.left, header.first_line, header.first_line, header.first_line + header.line_count};
  return ResultOK;
}

}  // namespace

ResultCode RLE_CDInitialize(RLEGlobals&, BandCodecSetupRecord* setup) {
  // RLE_CDBeginBand fills a record of this size for each band, and drawing reads it back.
  setup->frame_record_size = sizeof(RLEFrameRecord);
  return ResultOK;
}

ResultCode RLE_CDBeginBand(RLEGlobals& globals, DecompressParamBlock* params, BandDrawRecord* band) {
  DecompressorState& state = globals.decompressor;
  if (params->conditions & kAnyChange) {
    if (const ResultCode error = UpdateSetUp(globals, *params)) return error;
  }
  // Tested after the set-up, which supplies the scale and the rectangle, and before any data are
  // read.
  if (!BandFits(state, *params)) return ErrBadParameter;

  const bool first_band = params->conditions & kConditionFirstBand;
  // A frame is whole only if its first band spans the full height and no loader feeds it. Once
  // set, the flag lasts until the next description.
  if (params->load_data || !first_band || params->stop_line - params->start_line != state.height)
    state.partial = true;
  // Later bands read no header. They go on from the position that drawing the previous band stored
  // in the state.
  if (first_band) {
    if (const ResultCode error = BeginFrame(state, *params, *band)) return error;
  }
  // Bands of a partial frame hand the position on through the shared state, so they have to be
  // drawn in turn and not at a set time.
  if (state.partial && params->scheduled_time) return ErrCannotSchedule;

  // Marking reads the coded lines again from their start, which takes the whole frame in one
  // piece. It also writes to `params`, which must still be there when the band is drawn.
  const bool can_mark = !state.partial && !params->scheduled_time;
  *static_cast<RLEFrameRecord*>(band->frame_record) = {
      .shape = state.shape,
      .height = state.height,
      .routine = state.routine,
      .position = state.position,
      .start_line = params->start_line,
      .stop_line = params->stop_line,
      .partial = state.partial,
      .changes = can_mark && params->conditions & kConditionWantsChangeMask ? params->mask : nullptr,
      .params = params,
  };
  return ResultOK;
}

ResultCode RLE_CDQueueStarting(RLEGlobals& globals) {
  DecompressorState& state = globals.decompressor;
  state.colors.LockColorLookup();
  // The flag makes repeated starts lock the runs once, to match the single unlock in
  // UnlockMaskRuns.
  if (state.mask_runs && !std::exchange(state.mask_runs_locked, true)) LockMovableBlock(state.mask_runs);
  return ResultOK;
}

// The mask's runs stay locked until the next negotiation or the next mask.
ResultCode RLE_CDQueueStopping(RLEGlobals& globals) {
  globals.decompressor.colors.UnlockColorLookup();
  return ResultOK;
}

void UnlockMaskRuns(DecompressorState& state) {
  // Does nothing when the runs are not locked, so it may be called before there are any.
  if (std::exchange(state.mask_runs_locked, false)) UnlockMovableBlock(state.mask_runs);
}

// Frees only what the state owns. The mask in the parameters is the caller's and is not touched.
void FreeDecompressorState(DecompressorState& state) {
  FreeBlock(state.wanted_formats);
  state.colors.Free();
  FreeBlock(state.mask_runs);
}

}  // namespace ferrolink::animation
