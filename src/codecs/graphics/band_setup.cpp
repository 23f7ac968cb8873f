// Settles the destination, prepares bands, and keeps the tables that drawing them reads.
#include <algorithm>

#include "codecs/graphics/decompressor.h"
#include "frame/frame_data.h"
#include "frame/guards.h"

namespace ferrolink::graphics {
namespace {

constexpr uint32_t kColorChanges =
    kConditionNewDescription | kConditionNewDepth | kConditionNewColorTable | kConditionNewDestination;

// One test for negotiating and for drawing, so that we never double where we did not offer to.
bool DrawsDoubled(const DecompressParamBlock& params) {
  return (params.matrix_flags & (kMatrixDoubleSize | kMatrixUnitScale)) == kMatrixDoubleSize;
}

int16_t MarginAfter(int pixels) { return static_cast<int16_t>(-pixels & (kBlockSide - 1)); }

void ListFormats(PixelFormatList list, PixelFormat destination) {
  const BlockLock lock(list);
  PixelFormat* cursor = *list;
  if (PickDecoder(destination, /*translate=*/false, /*double_size=*/false).draw) {
    *cursor++ = destination;
  } else {
    for (const int16_t pixel_size : {8, 16, 32}) AddPreferredPixelFormat(pixel_size, &cursor, 0);
  }
  *cursor = 0;
}

// Selects the zone with the most free memory, and answers the one that was selected.
MemoryZone SMCPickRoomiestZone() {
  const MemoryZone current = CurrentMemoryZone();
  MemoryZone best = current;
  int32_t most = INT32_MIN;
  for (const MemoryZone zone : {current, SharedMemoryZone(), ProgramMemoryZone()}) {
    int32_t total = 0, largest = 0;
    SelectMemoryZone(zone);
    MemoryFreeInZone(&total, &largest);
    if (total <= most) continue;
    best = zone;
    most = total;
  }
  SelectMemoryZone(best);
  return current;
}

ResultCode SMCNewTempHandle(DecoderCaches**& caches) {
  const AtScopeEnd restore([zone = SMCPickRoomiestZone()] { SelectMemoryZone(zone); });
  caches = HandleOf<DecoderCaches>(NewMovableBlock(sizeof(DecoderCaches)));
  return caches ? ResultOK : LastMemoryError();
}

// The one block serves every depth, so a band that is still queued never finds it too small.
ResultCode SMCNewDecoderCaches(DecompressorState& state, int depth) {
  if (state.caches && depth == state.cache_depth) return ResultOK;
  if (const ResultCode error = state.caches ? ResultOK : SMCNewTempHandle(state.caches)) return error;
  **state.caches = {};
  state.cache_depth = depth;
  return ResultOK;
}

// What fails is tried again with the next band, whether or not the host tells of the change again.
ResultCode UpdateSetUp(DecompressorState& state, const DecompressParamBlock& params) {
  state.unheeded_changes |= params.conditions & kColorChanges;
  if (state.unheeded_changes & kConditionNewDescription) {
    if (const ResultCode error = state.colors.TakeTable(params.description)) return error;
  }
  if (const ResultCode error = SMCNewDecoderCaches(state, params.destination.pixel_size)) return error;
  if (state.unheeded_changes) {
    if (const ResultCode error = state.colors.BuildIndexLookup(state.translate)) return error;
  }
  state.unheeded_changes = 0;
  return ResultOK;
}

// The routines do not clip: all that they draw beyond the rectangle is the margin that we asked for.
bool BandFits(const DecompressParamBlock& params, int scale) {
  const ImageDescRecord& image = **params.description;
  if (image.width < 0 || params.start_line < 0 || params.start_line > params.stop_line ||
      params.stop_line > BlocksFor(image.height) * kBlockSide) {
    return false;
  }
  const int lines = std::min<int>(params.stop_line, image.height) - params.start_line;
  return image.width * scale <= params.destination_rect.Width() &&
         lines * scale <= params.destination_rect.Height();
}

ResultCode PeekWord(FrameData& data, uint32_t& word) {
  ByteReader in;
  if (const ResultCode error = data.Peek(sizeof word, in)) return error;
  word = in.Big32();
  return in.RanShort() ? ErrBadCompressedData : ResultOK;
}

// Leaves `data` as the block data. The header's length counts only where the caller has given none.
ResultCode ReadHeader(FrameData& data, uint32_t& header) {
  if (const ResultCode error = PeekWord(data, header)) return error;
  if (data.left == FrameData::kUnknownSize) data.left = LengthOf(header);
  if (data.left < kHeaderBytes) return ErrBadCompressedData;
  data.Advance(kHeaderBytes);
  if (!(header & kHeaderExtended)) return ResultOK;

  uint32_t extension_bytes = 0;
  if (const ResultCode error = PeekWord(data, extension_bytes)) return error;
  return extension_bytes < sizeof extension_bytes ? ErrBadCompressedData : data.Skip(extension_bytes);
}

ResultCode BeginFrame(const DecompressParamBlock& params, BandDrawRecord& band, SMCDecompressRecord& record) {
  FrameData data =
      band.load_data ? FrameData::InPieces(band.data, params.buffer_size, band.load_data, params.description)
                     : FrameData::Whole(band.data, params.buffer_size, params.description);
  uint32_t header = 0;
  const ResultCode error = ReadHeader(data, header);
  band.data = data.next;
  record.first_band = true;
  record.reset_caches = header & kHeaderResetsCaches;
  record.rows_above = params.start_line / kBlockSide;
  record.data_bytes = data.left;
  return error;
}

ResultCode PrepareBand(DecompressorState& state, const DecompressParamBlock& params, BandDrawRecord& band) {
  if (const ResultCode error = UpdateSetUp(state, params)) return error;
  const bool doubled = DrawsDoubled(params);
  auto& record = *static_cast<SMCDecompressRecord*>(band.frame_record);
  record = {.decoder = PickDecoder(params.destination.pixel_format, state.translate, doubled),
            .scale = doubled ? 2 : 1};
  if (!record.decoder.draw) return ErrCodecFailed;
  if (!BandFits(params, record.scale)) return ErrBadParameter;
  record.blocks_per_row = BlocksFor((*params.description)->width);
  record.block_rows = BlocksFor(params.stop_line - params.start_line);
  return params.conditions & kConditionFirstBand ? BeginFrame(params, band, record) : ResultOK;
}

}  // namespace

ResultCode SMC_CDPreflight(SMCGlobals& globals, DecompressParamBlock* params) {
  DecompressorState& state = globals.decompressor;
  if (std::exchange(state.caches_locked, false)) UnlockMovableBlock(state.caches);
  ListFormats(state.wanted_formats, params->destination.Format());
  params->wanted_formats = state.wanted_formats;

  CodecCapsRecord& caps = *params->capabilities;
  caps.flags |= kCapsRemapsColors | (DrawsDoubled(*params) ? kCapsScales : 0u);
  caps.wanted_pixel_size = 0;
  caps.extend_width = MarginAfter((*params->description)->width);
  caps.extend_height = MarginAfter(params->source_rect.bottom);
  caps.band_minimum = caps.band_increment = kBlockSide;
  return ResultOK;
}

ResultCode SMC_CDInitialize(SMCGlobals&, BandCodecSetupRecord* setup) {
  setup->frame_record_size = sizeof(SMCDecompressRecord);
  return ResultOK;
}

ResultCode SMC_CDBeginBand(SMCGlobals& globals, DecompressParamBlock* params, BandDrawRecord* band) {
  const ResultCode error = PrepareBand(globals.decompressor, *params, *band);
  if (error) globals.decompressor.bytes_left = 0;  // No later band can know where its data are.
  return error;
}

ResultCode SMC_CDQueueStarting(SMCGlobals& globals) {
  DecompressorState& state = globals.decompressor;
  state.colors.LockColorLookup();
  if (state.caches && !std::exchange(state.caches_locked, true)) LockMovableBlock(state.caches);
  return ResultOK;
}

void SMCDisposeCaches(DecompressorState& state) {
  FreeBlock(state.caches);
  state.cache_depth = 0;
  state.caches_locked = false;
}

// The caches stay locked until the next negotiation.
ResultCode SMC_CDQueueStopping(SMCGlobals& globals) {
  globals.decompressor.colors.UnlockColorLookup();
  return ResultOK;
}

}  // namespace ferrolink::graphics
