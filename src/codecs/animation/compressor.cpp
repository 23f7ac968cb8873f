// Codes a picture as one frame: in one piece, band by band, or line by line through a flush procedure.
#include "codecs/animation/compressor.h"

#include "codecs/animation/image_map.h"
#include "codecs/animation/line_encoders.h"
#include "frame/host_services.h"

namespace ferrolink::animation {
namespace {

// Colours of depth 24 are read from 32-bit pixels.
int SourcePixelSize(int depth) { return depth == 24 ? 32 : depth; }

// For a compressor the bounds say where in the pixels the picture starts. Below 8 bits a unit holds several
// pixels, and the picture starts at the beginning of the unit; from 8 bits on it starts at its own pixel.
uint8_t* FirstPixel(const PixelMapRecord& map, ptrdiff_t row_bytes) {
  // At depth 4 a unit has 4 bytes, so a left bound of 10 gives byte 5, rounded down to byte 4,
  // which is pixel 8. At depth 8 the same bound gives byte 10, and at 32 bits byte 40.
  const int unit_bytes = map.pixel_size < 8 ? UnitBytes(map.pixel_size) : 1;
  return map.base + map.bounds.top * row_bytes +
         map.bounds.left * map.pixel_size / 8 / unit_bytes * unit_bytes;
}

// A null master pointer means that the table was never built or that the host has purged it, and
// either way it is built again. From here the table is kept from purging until
// `RLE_CDBandCompress` has dealt with the last band.
ResultCode HoldSquaresTable(RLESquaresTable** squares) {
  if (!*squares) {
    ReallocateMovableBlock(squares, sizeof(RLESquaresTable));
    if (const ResultCode error = LastMemoryError()) return error;
    RLEBuildSquaresTable(**squares);
  }
  MakeMovableBlockUnpurgeable(squares);
  return ResultOK;
}

// Codes the next line and answers whether any of it had changed.
bool EncodeNextLine(CompressorState& state, uint8_t*& out) {
  // Another instance's last band lets the host purge the table; colours must then match exactly.
  const RLESquaresTable* squares = *state.squares;
  // Made afresh for each line, since the table lies in a movable block and a flush or progress
  // procedure may run between two lines.
  const EncoderSettings settings = {
      .shape = state.shape,
      .write_back = state.write_back,
      .spatial_limit = squares ? SquareOf(state.spatial_tolerance, *squares) : 0,
      .temporal_limit = squares ? SquareOf(state.temporal_tolerance, *squares) : 0,
      .squares = squares,
  };
  const int coded =
      PickLineEncoder(state.shape.depth, state.previous_line)(settings, state.line, state.previous_line, out);
  state.coded_units += coded;
  // The pointers stay put after the last line, so they never step beyond the picture. With three
  // lines they move twice.
  if (--state.lines_left > 0) {
    state.line += state.row_bytes;
    if (state.previous_line) state.previous_line += state.previous_row_bytes;
  }
  return coded > 0;
}

ResultCode WriteChunkWord(uint8_t* chunk, size_t length, bool key_frame) {
  // The length has the low 24 bits of the word; anything above 16,777,215 would run into the
  // flags.
  if (length > RLEChunkWord::kMaxLength) return ErrCodecFailed;
  StoreBig32(chunk, (key_frame ? RLEChunkWord::kKeyFrame : 0) | static_cast<uint32_t>(length));
  return ResultOK;
}

ResultCode TakePictures(CompressorState& state, const CompressParamBlock& params) {
  const int pixel_size = SourcePixelSize(state.shape.depth);
  // This decides what kind of frame it will be: with temporal quality 0 or no previous picture,
  // `previous_line` becomes null and every line is coded without comparison. A previous picture
  // must have the source's pixel size, because the two are stepped through side by side.
  const bool has_previous = params.temporal_quality != 0 && params.previous.base;
  if (!IsCodedDepth(state.shape.depth) || params.source.pixel_size != pixel_size ||
      (has_previous && params.previous.pixel_size != pixel_size)) {
    return ErrBadParameter;
  }
  state.row_bytes = PixelMapRowBytes(&params.source);
  state.line = FirstPixel(params.source, state.row_bytes);
  state.previous_row_bytes = has_previous ? PixelMapRowBytes(&params.previous) : 0;
  state.previous_line = has_previous ? FirstPixel(params.previous, state.previous_row_bytes) : nullptr;
  state.write_back = has_previous && params.caller_flags & kCallerWantsWriteBack;
  state.spatial_tolerance = RLEQualityToTolerance(params.spatial_quality, state.shape.depth);
  state.temporal_tolerance = RLEQualityToTolerance(params.temporal_quality, state.shape.depth);
  return ResultOK;
}

ResultCode BeginFrame(CompressorState& state, const CompressParamBlock& params) {
  // Cleared before the steps that can fail. If one does, `chunk_length` is still 0, and
  // `CompressLines` turns away the following bands instead of coding from old pointers.
  state.lines_left = 0;
  state.coded_units = 0;
  state.map_length = state.chunk_length = 0;
  if (const ResultCode error = HoldSquaresTable(state.squares)) return error;
  if (const ResultCode error = TakePictures(state, params)) return error;
  // With a flush procedure the buffer need hold no more than one line, so the image map is left
  // out.
  if (const SourceDataEntry* map = params.flush ? nullptr : FindImageMapSource(params.sources)) {
    if (const ResultCode error = WriteImageMapAtom(*map, params.data, state.map_length)) return error;
  }
  state.lines_left = state.height;
  state.partial = params.flush || params.progress || params.stop_line - params.start_line != state.height;
  if (!state.partial) return ResultOK;

  uint8_t* chunk = params.data + state.map_length;
  // The zeros stand for a header length of 0, which means that the lines begin at the top and
  // cover the full height. The chunk word is filled in when the length is known; a flush procedure
  // gets these six bytes now and the word again after each band.
  std::fill_n(chunk, kChunkStartBytes, 0);
  state.chunk_length = kChunkStartBytes;
  return params.flush && params.flush(chunk, kChunkStartBytes) ? ErrAborted : ResultOK;
}

// Only in one piece is it known in time which lines changed, so only here are the others left out.
ResultCode CompressInOnePiece(CompressorState& state, CompressParamBlock& params) {
  uint8_t* const chunk = params.data + state.map_length;
  // Room for the header is kept before it is known whether there will be one. If nothing changed,
  // the end marker goes right after the chunk start instead and the room is given up.
  uint8_t* const line_data = chunk + kChunkStartBytes + kHeaderBytes;
  uint8_t* out = line_data;
  uint8_t* end_of_changes = nullptr;
  int first_line = 0, end_line = 0;
  for (int line = 0; line < state.height; ++line) {
    if (EncodeNextLine(state, out)) {
      end_of_changes = out;
      end_line = line + 1;
    } else if (!end_of_changes) {
      // Unchanged lines at the top are overwritten by the next line, and those at the bottom fall
      // away because `end_of_changes` stays behind. If of ten lines only 3 and 6 changed,
      // `first_line` is 3 and `end_line` 7, so the header counts four lines; 4 and 5 stay in as
      // coded.
      out = line_data;
      ++first_line;
    }
  }
  if (end_of_changes) {
    WriteHeader(chunk, first_line, end_line - first_line, 0);
  } else {
    StoreBig16(chunk + RLEChunkWord::kBytes, 0);
    end_of_changes = chunk + kChunkStartBytes;
  }
  state.chunk_length = WriteEndMarker(end_of_changes, state.shape.depth) - chunk;
  params.buffer_size = static_cast<int32_t>(state.chunk_length);
  return WriteChunkWord(chunk, state.chunk_length, !state.previous_line);
}

// Every band leaves a whole frame, and the next goes on over its end marker.
ResultCode RLECompressBand(CompressorState& state, CompressParamBlock& params) {
  uint8_t* const chunk = params.data + state.map_length;
  // At depth 8 a first band with 100 bytes of lines brings `chunk_length` to 6 + 100 + 1 = 107.
  // For the next band `CompressLines` takes off the marker, so coding goes on at 106.
  uint8_t* const start = chunk + state.chunk_length;
  uint8_t* out = start;
  for (int line = params.start_line; line < params.stop_line; ++line) EncodeNextLine(state, out);
  out = WriteEndMarker(out, state.shape.depth);
  state.chunk_length = out - chunk;
  params.buffer_size = static_cast<int32_t>(out - start);
  return WriteChunkWord(chunk, state.chunk_length, !state.previous_line);
}

ResultCode FlushUpTo(const uint8_t* end, CompressorState& state, const CompressParamBlock& params) {
  // The buffer is used again from its start for each line, so the length of the chunk is the sum
  // of all that was flushed. It is checked before the bytes go out.
  state.chunk_length += end - params.data;
  if (state.chunk_length > RLEChunkWord::kMaxLength) return ErrCodecFailed;
  return params.flush(params.data, static_cast<int32_t>(end - params.data)) ? ErrDataProcFailed : ResultOK;
}

ResultCode FlushBand(CompressorState& state, const CompressParamBlock& params) {
  // A flush call without data sets the output position, counted from the start of the chunk.
  const auto move_to = [&](size_t offset) { return params.flush(nullptr, static_cast<int32_t>(offset)); };
  if (!(params.conditions & kConditionFirstBand) && move_to(state.chunk_length)) return ErrDataProcFailed;

  const int lines = params.stop_line - params.start_line;
  for (int line = 0; line < lines; ++line) {
    uint8_t* out = params.data;
    EncodeNextLine(state, out);
    if (const ResultCode error = FlushUpTo(out, state, params)) return error;
    if (params.progress && params.progress(kProgressUpdate, FixedQuotient(line, lines))) return ErrAborted;
  }
  if (const ResultCode error = FlushUpTo(WriteEndMarker(params.data, state.shape.depth), state, params))
    return error;

  // The length is known only now, so the output goes back to write the four bytes of the chunk
  // word and then returns to the end. `FlushUpTo` has already checked that the length fits, which
  // is why the result of `WriteChunkWord` is not looked at.
  if (move_to(0)) return ErrAborted;
  WriteChunkWord(params.data, state.chunk_length, /*key_frame=*/false);
  if (params.flush(params.data, RLEChunkWord::kBytes)) return ErrDataProcFailed;
  return move_to(state.chunk_length) ? ErrAborted : ResultOK;
}

ResultCode CompressLines(CompressorState& state, CompressParamBlock& params) {
  if (params.conditions & kConditionFirstBand) {
    // After this `chunk_length` is at most the six bytes of the chunk start. A partial band that
    // succeeds adds at least an end marker, so a greater length tells the next call that there is
    // a marker to take back.
    if (const ResultCode error = BeginFrame(state, params)) return error;
  } else if (state.partial && state.chunk_length > kChunkStartBytes) {
    state.chunk_length -= EndMarkerBytes(state.shape.depth);
  } else {
    return ErrBadParameter;  // No frame is under way.
  }
  const int64_t lines = int64_t{params.stop_line} - params.start_line;
  // `EncodeNextLine` has no check of its own on the rows it steps through, so a band that asks for
  // more lines than are left must be stopped here. A band of no lines passes.
  if (lines < 0 || lines > state.lines_left) return ErrBadParameter;
  if (!state.partial) return CompressInOnePiece(state, params);
  return params.flush ? FlushBand(state, params) : RLECompressBand(state, params);
}

// From 0, for a frame in which every unit was coded, to 255, for one in which none was.
Fixed16 Similarity(const CompressorState& state) {
  const int64_t total = int64_t{state.height} * state.shape.Units();
  const int64_t unchanged = total - state.coded_units;
  // Also catches an empty picture, whose total of 0 must not reach the division.
  if (unchanged <= 0) return 0;
  // With 5000 units of which 1250 were coded, 3750 * 256 / 5000 - 1 gives 191. None coded gives
  // 255, and a very small unchanged share is raised to 1, so that 0 keeps its own meaning.
  return static_cast<Fixed16>(std::max<int64_t>(unchanged * 256 / total - 1, 1)) * kFixedOne;
}

}  // namespace

ResultCode RLE_CDPreCompress(RLEGlobals& globals, CompressParamBlock* params) {
  const ImageDescRecord& image = **params->description;
  const int depth = BitsOfDepth(image.depth);
  if (!IsCodedDepth(depth) || image.width < 0 || image.height < 0) return ErrBadParameter;
  CompressorState& state = globals.compressor;
  // Everything is reset except the shared table's handle, which was set when the instance opened
  // and has to be carried over. With `partial` false again, a band that is not a first band is
  // refused.
  state = {.shape = {depth, image.width}, .height = image.height, .squares = state.squares};

  CodecCapsRecord& caps = *params->capabilities;
  caps.flags |= kCapsKeepsPreviousFrame;
  caps.wanted_pixel_size = static_cast<int16_t>(SourcePixelSize(image.depth));
  caps.extend_width = caps.extend_height = 0;
  caps.band_minimum = caps.band_increment = 1;
  caps.compress_time = 0;
  return ResultOK;
}

ResultCode RLE_CDBandCompress(RLEGlobals& globals, CompressParamBlock* params) {
  CompressorState& state = globals.compressor;
  if (params->progress && params->progress(kProgressStart, 0)) return ErrAborted;
  const ResultCode result = CompressLines(state, *params);
  // Called after a failure too, so that each start the procedure accepted is matched by an end.
  if (params->progress) params->progress(kProgressEnd, 0);
  if (params->conditions & kConditionLastBand) {
    params->similarity = Similarity(state);
    (*params->description)->data_size = static_cast<int32_t>(state.map_length + state.chunk_length);
    // Ends the hold that `BeginFrame` took, whether or not the last band succeeded.
    MakeMovableBlockPurgeable(state.squares);
  }
  return result;
}

}  // namespace ferrolink::animation
