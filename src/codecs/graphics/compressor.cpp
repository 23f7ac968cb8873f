// Codes a picture as one frame, band by band: into one buffer, or out through a flush procedure.
#include "codecs/graphics/compressor.h"

#include <algorithm>

#include "frame/guards.h"

namespace ferrolink::graphics {
namespace {

constexpr int kFullSimilarity = 255;

// Lives for one call. What must last from band to band, the tally and the frame's length so far,
// is in the CompressorState.
struct Band {
  CompressorState& state;
  const CompressParamBlock& params;
  int width;
  SourceLines pixels;
  SourceLines previous;
  RunOutput output;
};

// Made for the first band and kept for later frames, until the instance closes.
ResultCode SMCNewEncoderCaches(CompressorState& state) {
  if (!state.caches) state.caches = HandleOf<EncoderCaches>(NewClearedMovableBlock(sizeof(EncoderCaches)));
  return state.caches ? ResultOK : LastMemoryError();
}

// Compression cannot be cancelled, so the answer is not heeded.
void Report(const CompressParamBlock& params, ProgressMessage message, Fixed16 fraction) {
  if (params.progress) params.progress(message, fraction);
}

// A pixel is one byte, so the left bound is added as it is: with 100 bytes to a row, top 16 and
// left 8 give base + 1608.
SourceLines LinesOf(const PixelMapRecord& map) {
  const ptrdiff_t row_bytes = PixelMapRowBytes(&map);
  return {map.base + map.bounds.top * row_bytes + map.bounds.left, row_bytes};
}

// Without a previous picture both members are zero, so the pointer stays null for every y.
SourceLines From(SourceLines lines, int y) { return {lines.first + y * lines.row_bytes, lines.row_bytes}; }

// A caller that gives no size is taken to have asked for the worst case.
bool HasRoom(const Band& band, size_t length) {
  const int32_t size = band.params.buffer_size;
  if (size == 0 && !band.params.flush) return true;
  return size > 0 && length <= static_cast<size_t>(size);
}

size_t RowAllowance(const Band& band) { return WorstCaseRowBytes(BlocksFor(band.width)); }

// CompressRow is not told the buffer's size, so room for the worst row is needed before it runs.
bool HasRoomForRow(const Band& band) { return HasRoom(band, band.output.length + RowAllowance(band)); }

// Flags and length share one word; AppendRow keeps the length within kMaxFrameLength. The word
// goes to the start of the buffer, so with a flush procedure the rows there must have been sent
// first.
void WriteHeader(const Band& band) {
  StoreBig32(band.output.buffer, band.state.tally.header_flags | band.state.bytes_written);
}

ResultCode Flush(const Band& band, const uint8_t* bytes, size_t count) {
  return band.params.flush(bytes, static_cast<int32_t>(count)) ? ErrDataProcFailed : ResultOK;
}

// A null pointer tells the procedure to move to an offset in the frame instead of writing.
ResultCode MoveTo(const Band& band, size_t offset) { return Flush(band, nullptr, offset); }

ResultCode BeginFrame(const Band& band) {
  // With a flush procedure the buffer is used again and again, and must hold the larger of a row
  // and the header. Otherwise each row is tested when its turn comes.
  if (!HasRoom(band, band.params.flush ? std::max(RowAllowance(band), kHeaderBytes) : kHeaderBytes)) {
    return ErrDataProcFailed;
  }
  SMCResetCacheCounts(*band.output.caches);
  band.state.tally = {kHeaderNoSkips | kHeaderNoRepeats | (band.previous.first ? kHeaderHasPrevious : 0u)};
  // The header counts as written, so a frame in progress never has length 0. CompressLines relies
  // on that.
  band.state.bytes_written = kHeaderBytes;
  WriteHeader(band);
  // Sent early to hold its place before the rows; EndBand writes it again with the final flags and
  // length.
  return band.params.flush ? Flush(band, band.output.buffer, kHeaderBytes) : ResultOK;
}

ResultCode AppendRow(Band& band, int y, int present_rows) {
  const uint32_t start = band.output.length;
  if (!HasRoomForRow(band)) return ErrDataProcFailed;
  CompressRow({From(band.pixels, y), From(band.previous, y), band.width, present_rows}, band.state.tally,
              band.output);
  // Counts the difference, because the output length returns to 0 at each flush while the frame's
  // length runs on.
  band.state.bytes_written += band.output.length - start;
  return band.state.bytes_written <= kMaxFrameLength ? ResultOK : ErrCodecFailed;
}

ResultCode FlushRows(Band& band) {
  RunOutput& output = band.output;
  // The sets are rewritten while their bytes are still in the buffer. Then the caches forget this
  // output, since the next row starts at offset 0 again.
  RewriteInlineSets(*output.caches, output.buffer);
  SMCForgetCacheOutput(*output.caches);
  return Flush(band, output.buffer, std::exchange(output.length, 0));
}

ResultCode SMCCompressRows(Band& band) {
  const CompressParamBlock& params = band.params;
  const int lines = params.stop_line - params.start_line;
  const int rows = BlocksFor(lines);
  // Without a flush procedure a band goes on where the last one ended, so every band of a frame
  // must be given the same buffer start.
  band.output.length = params.flush ? 0 : band.state.bytes_written;
  for (int row = 0; row < rows; ++row) {
    const int y = row * kBlockSide;
    // Ten lines make three rows, with 4, 4 and 2 lines present.
    if (const ResultCode error = AppendRow(band, y, std::min(lines - y, kBlockSide))) return error;
    if (!params.flush) {
      WriteHeader(band);
    } else if (row + 1 == rows || !HasRoomForRow(band)) {
      // Rows gather in the buffer until the band ends or another worst-case row might not fit.
      if (const ResultCode error = FlushRows(band)) return error;
    }
    if (params.progress) Report(params, kProgressUpdate, FixedQuotient(row + 1, rows));
  }
  return ResultOK;
}

// Every band leaves a frame that is right as far as it goes.
ResultCode EndBand(const Band& band) {
  if (!band.params.flush) {
    RewriteInlineSets(*band.output.caches, band.output.buffer);
    return ResultOK;
  }
  // Goes back over the header, then to the end, where the next band continues. The buffer is free
  // for the header because the last row was flushed.
  if (const ResultCode error = MoveTo(band, 0)) return error;
  WriteHeader(band);
  if (const ResultCode error = Flush(band, band.output.buffer, kHeaderBytes)) return error;
  return MoveTo(band, band.state.bytes_written);
}

bool IsBandOf(const ImageDescRecord& image, int start_line, int stop_line) {
  return image.width >= 0 && start_line >= 0 && start_line % kBlockSide == 0 && start_line <= stop_line &&
         stop_line <= image.height;
}

ResultCode CompressLines(CompressorState& state, const CompressParamBlock& params) {
  const bool first_band = params.conditions & kConditionFirstBand;
  const bool has_previous = params.temporal_quality != 0 && params.previous.base;
  if (params.source.pixel_size != kCodedDepth ||
      (has_previous && params.previous.pixel_size != kCodedDepth) ||
      !IsBandOf(**params.description, params.start_line, params.stop_line) ||
      (!first_band && state.bytes_written == 0)) {
    // A length of 0 in a later band means that its frame failed or was already finished, so there
    // is nothing to add to.
    return ErrBadParameter;
  }
  // The band holds a plain pointer to the caches, so their block must not move until it is done.
  const BlockLock lock(state.caches);
  Band band = {.state = state,
               .params = params,
               .width = (*params.description)->width,
               .pixels = LinesOf(params.source),
               .previous = has_previous ? LinesOf(params.previous) : SourceLines{},
               .output = {*state.caches, params.data}};
  if (const ResultCode error = first_band ? BeginFrame(band) : ResultOK) return error;
  if (const ResultCode error = SMCCompressRows(band)) return error;
  return EndBand(band);
}

// From 0, for a frame without skips, over 1 for a single one, to 255 for nothing but skips.
Fixed16 Similarity(uint32_t skipped_blocks, const ImageDescRecord& image) {
  // Also keeps a picture without blocks from reaching the division.
  if (skipped_blocks == 0) return 0;
  const int64_t share =
      int64_t{skipped_blocks} * kFixedOne / (BlocksFor(image.width) * BlocksFor(image.height));
  // Of 4800 blocks, 1200 skipped give 63.75. One alone would give about 0.05 and is raised to 1,
  // to differ from none.
  return static_cast<Fixed16>(std::max<int64_t>(share * kFullSimilarity, kFixedOne));
}

}  // namespace

ResultCode SMC_CDPreCompress(SMCGlobals&, CompressParamBlock* params) {
  const int16_t depth = (*params->description)->depth;
  if (BitsOfDepth(depth) != kCodedDepth) return ErrBadParameter;
  CodecCapsRecord& caps = *params->capabilities;
  caps.wanted_pixel_size = depth;
  // No margin is asked for: the width and the count of present rows tell the coder where a block
  // is cut off.
  caps.extend_width = caps.extend_height = 0;
  caps.band_minimum = caps.band_increment = kBlockSide;
  caps.compress_time = 0;
  return ResultOK;
}

ResultCode SMC_CDBandCompress(SMCGlobals& globals, CompressParamBlock* params) {
  CompressorState& state = globals.compressor;
  if (const ResultCode error = SMCNewEncoderCaches(state)) return error;
  Report(*params, kProgressStart, 0);
  if (const ResultCode error = CompressLines(state, *params)) {
    // Makes the rest of this frame's bands fail until a first band starts anew.
    state.bytes_written = 0;
    return error;
  }
  if (params->conditions & kConditionLastBand) {
    ImageDescRecord& image = **params->description;
    // Taking the length also ends the frame. The tally stays, and covers all its bands, since only
    // BeginFrame resets it.
    image.data_size = static_cast<int32_t>(std::exchange(state.bytes_written, 0));
    params->similarity = Similarity(state.tally.skipped_blocks, image);
  }
  Report(*params, kProgressUpdate, kFixedOne);
  Report(*params, kProgressEnd, 0);
  return ResultOK;
}

}  // namespace ferrolink::graphics
