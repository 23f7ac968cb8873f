// Draws a prepared band, from data that are there whole or arrive a line at a time.
#include "codecs/animation/chunks.h"
#include "codecs/animation/decompressor.h"
#include "codecs/animation/line_walker.h"
#include "frame/host_services.h"

namespace ferrolink::animation {
namespace {

struct Drawing {
  const DecompressorState& state;
  const RLEFrameRecord& frame;
  const BandDrawRecord& band;
  FrameData data;
  int next_line;
};

// The tables may move whenever the host has been called, so a view is made for each call of the routine.
LineView ViewOf(const Drawing& drawing, int lines) {
  const auto& [state, frame, band, data, line] = drawing;
  LineView view = {
      .shape = frame.shape,
      .lines = lines,
      .destination = band.base + ptrdiff_t{band.row_bytes} * (line - frame.start_line) * frame.routine.scale,
      .row_bytes = band.row_bytes,
      .picture_line = line,
      .coded_line = line - frame.position.first_line,
  };
  if (state.mask_runs)
    view.mask_runs = {*state.mask_runs, MovableBlockSize(state.mask_runs) / sizeof(uint16_t)};
  view.lookup = state.colors.Entries();
  return view;
}

// Asks for enough to hold any line of our own. Another encoder's may be longer, and then we ask for more.
ResultCode LoadLine(FrameData& data, LineShape shape, ByteReader& line) {
  constexpr int kUsualBytesPerUnit = 4, kUsualExtraBytes = 16;
  size_t wanted = std::max(shape.Units() * kUsualBytesPerUnit + kUsualExtraBytes,
                           shape.WorstCaseBytes() + static_cast<int>(EndMarkerBytes(shape.depth)));
  for (;; wanted = std::min(2 * wanted, data.left)) {
    if (const ResultCode error = data.Peek(wanted, line)) return error;
    ByteReader trial = line;
    if (wanted >= data.left ||
        (RLESkipLines(trial, 1, shape) == ResultOK && trial.Has(EndMarkerBytes(shape.depth))))
      return ResultOK;
  }
}

ResultCode DrawNextLines(const Drawing& drawing, int lines, ByteReader& in) {
  const LineView view = ViewOf(drawing, lines);
  if (drawing.frame.routine.needs_lookup && !view.lookup) return ErrNoDrawRoutine;
  return drawing.frame.routine.draw(view, in);
}

// Takes the coded lines above `end` off the data, drawing those that lie in the band.
ResultCode RLEDrawLineRange(Drawing& drawing, int end) {
  const RLEFrameRecord& frame = drawing.frame;
  FrameData& data = drawing.data;
  end = std::min(end, frame.position.end_line);
  while (drawing.next_line < end) {
    const bool above_band = drawing.next_line < frame.start_line;
    const int lines =
        data.load ? 1 : (above_band ? std::min(end, frame.start_line) : end) - drawing.next_line;
    ByteReader in;
    ResultCode error = data.load ? LoadLine(data, frame.shape, in) : data.Peek(data.left, in);
    if (!error) error = above_band ? RLESkipLines(in, lines, frame.shape) : DrawNextLines(drawing, lines, in);
    if (error) return error;
    data.Advance(in.Position() - data.next);
    drawing.next_line += lines;
  }
  return ResultOK;
}

ResultCode DrawWithProgress(Drawing& drawing) {
  const int start = drawing.frame.start_line;
  const int stop = drawing.frame.stop_line;
  for (int line = start; line < stop; ++line) {
    if (const ResultCode error = RLEDrawLineRange(drawing, line + 1)) return error;
    if (drawing.band.progress(kProgressUpdate, FixedQuotient(line - start, stop - start))) return ErrAborted;
  }
  return ResultOK;
}

// A frame may count more lines than the picture has, as long as it does not code them.
ResultCode CheckBottom(Drawing& drawing) {
  const RLEFrameRecord& frame = drawing.frame;
  if (frame.stop_line < frame.height || frame.position.end_line <= frame.height) return ResultOK;
  ByteReader rest;
  if (const ResultCode error = drawing.data.Peek(EndMarkerBytes(frame.shape.depth), rest)) return error;
  return AtEndMarker(rest, frame.shape.depth) ? ResultOK : ErrBadCompressedData;
}

// Indexed frames have no pixels of their own to mark, only units.
ResultCode MarkChanges(const RLEFrameRecord& frame, ByteReader line_data) {
  frame.params->conditions |= kConditionChangeMaskBuilt;
  if (frame.shape.depth < 16) return ResultOK;
  const int first = frame.position.first_line;
  return RLEMarkChanged(*frame.changes, frame.shape, first,
                        std::min(frame.position.end_line, frame.height) - first, line_data);
}

}  // namespace

ResultCode RLE_CDDrawBand(RLEGlobals& globals, BandDrawRecord* band) {
  const auto& frame = *static_cast<const RLEFrameRecord*>(band->frame_record);
  if (!frame.routine.draw) return ErrNoDrawRoutine;

  const uint8_t* const line_data = band->data;
  Drawing drawing = {globals.decompressor,
                     frame,
                     *band,
                     {line_data, frame.position.bytes_left, band->load_data},
                     frame.position.next_line};
  ResultCode error = band->load_data && band->progress ? DrawWithProgress(drawing)
                                                       : RLEDrawLineRange(drawing, frame.stop_line);
  if (!error) error = CheckBottom(drawing);

  band->data = drawing.data.next;
  if (frame.partial) {
    globals.decompressor.position.bytes_left = drawing.data.left;
    globals.decompressor.position.next_line = drawing.next_line;
  }
  if (error || !frame.changes) return error;
  return MarkChanges(frame, ByteReader(line_data, line_data + frame.position.bytes_left));
}

}  // namespace ferrolink::animation
