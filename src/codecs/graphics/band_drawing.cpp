// Draws a prepared band, from data that are there whole or arrive a block row at a time.
#include "codecs/graphics/decompressor.h"
#include "frame/frame_data.h"
#include "frame/host_services.h"

namespace ferrolink::graphics {
namespace {

struct Drawing {
  const DecompressorState& state;
  const SMCDecompressRecord& record;
  const BandDrawRecord& band;
  FrameData data;
};

// The tables may move whenever the host has been called, so they are looked for after the data are in.
ResultCode RunRoutine(Drawing& drawing, SMCDecoderRoutine routine, uint8_t* destination, int rows) {
  auto& [state, record, band, data] = drawing;
  const size_t row_allowance = record.blocks_per_row * kMaxBlockBytes + kHeaderBytes;
  ByteReader in;
  if (const ResultCode error = data.Peek(data.load ? row_allowance : data.left, in)) return error;
  const uint8_t* lookup = state.colors.Entries();
  if (!lookup) return ErrNoDrawRoutine;
  const ResultCode result =
      routine({record.blocks_per_row, rows, destination, band.row_bytes, lookup, *state.caches}, in);
  data.Advance(in.Position() - data.next);
  return result;
}

enum class Pass { kParseOnly, kDraw };

// Decoding cannot be cancelled, so the answer of the progress procedure is not heeded.
ResultCode SMCDecodeRows(Drawing& drawing, int rows, Pass pass) {
  const BandDrawRecord& band = drawing.band;
  const bool draws = pass == Pass::kDraw;
  const SMCDecoderRoutine routine = draws ? drawing.record.decoder.draw : drawing.record.decoder.parse;
  if (!band.load_data) return RunRoutine(drawing, routine, band.base, rows);

  const ptrdiff_t step = draws ? ptrdiff_t{band.row_bytes} * kBlockSide * drawing.record.scale : 0;
  for (int row = 0; row < rows; ++row) {
    if (const ResultCode error = RunRoutine(drawing, routine, band.base + row * step, 1)) return error;
    if (draws && band.progress) band.progress(kProgressUpdate, FixedQuotient(row + 1, rows));
  }
  return ResultOK;
}

}  // namespace

ResultCode SMC_CDDrawBand(SMCGlobals& globals, BandDrawRecord* band) {
  DecompressorState& state = globals.decompressor;
  const auto& record = *static_cast<const SMCDecompressRecord*>(band->frame_record);
  if (!record.decoder.draw) return ErrNoDrawRoutine;
  if (record.reset_caches) SMCResetCacheCounts(**state.caches);

  Drawing drawing = {state,
                     record,
                     *band,
                     {band->data, record.first_band ? record.data_bytes : state.bytes_left, band->load_data}};
  ResultCode error = SMCDecodeRows(drawing, record.rows_above, Pass::kParseOnly);
  if (!error) error = SMCDecodeRows(drawing, record.block_rows, Pass::kDraw);
  band->data = drawing.data.next;
  state.bytes_left = drawing.data.left;
  return error;
}

}  // namespace ferrolink::graphics
