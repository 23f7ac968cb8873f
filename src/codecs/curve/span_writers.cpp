// Every span writer is one template: a kind of row, a flat colour or a gradient, with or without a transfer.
#include "codecs/curve/span_writers.h"

#include "codecs/curve/destinations.h"

namespace ferrolink::curve {
namespace {

// Calls `put` with each x from `x` to before `end` and the colour to be drawn there.
template <class Row, bool kGradient, bool kTransfer, class Put>
void ForEachColor(CurveSpanState& state, const Row& row, int y, int x, int end, Put put) {
  const auto transfer_and_put = [&](int at, uint32_t color) {
    // The transfer needs the pixel already there, so it is loaded before `put` stores over it.
    if constexpr (kTransfer) color = CurveTransferSpan(state.transfer, Row::kSpace, row.Load(at), color);
    put(at, color);
  };
  if constexpr (kGradient) {
    uint32_t colors[kGradientRun];
    for (; x < end; x += kGradientRun) {
      // The last run may be shorter than the buffer.
      const int count = std::min(end - x, kGradientRun);
      CurveGradientSpan(state.gradient, y, x, count, colors);
      for (int i = 0; i < count; ++i) transfer_and_put(x + i, row.ColorFor(colors[i], x + i));
    }
  } else {
    for (const uint32_t color = state.color; x < end; ++x) transfer_and_put(x, color);
  }
}

template <class Row, bool kGradient, bool kTransfer>
void WriteSpan(CurveSpanState& state, const Span& given) {
  const Span span = given;  // A copy, which no store of a pixel can be taken to change.
  const Row row(state, span.row);
  const auto each = [&](int x, int end, auto put) {
    ForEachColor<Row, kGradient, kTransfer>(state, row, span.row, x, end, put);
  };
  // A blend need not give back the pixel under it exactly, so one without weight is left out.
  const auto cover = [&](int x, uint32_t color, Fixed16 coverage) {
    if (WeightOf(coverage) == 0) return;
    // Full coverage stores the colour as it is, without a blend.
    row.Store(x, coverage == kFixedOne ? color : row.Blend(row.Load(x), color, coverage));
  };

  int x = span.left;
  if (span.left_ramp != Span::kNoLeftRamp) {
    // Coverage climbs in even steps to the pixel at span.left. A ramp of 3 with a coverage of 0.8
    // gives 0.2, 0.4, 0.6 and then 0.8.
    const Fixed16 step = span.left_ramp > 0 ? span.left_coverage / (span.left_ramp + 1) : 0;
    // Both edges cross the same pixel here, so only the overlap of their shares is inside: 0.7 and
    // 0.6 give 0.3, and shares that do not meet give 0.
    const Fixed16 first = span.right == span.left
                              ? std::max(0, span.left_coverage + span.right_coverage - kFixedOne)
                              : span.left_coverage;
    const int start = x - span.left_ramp;
    // Stepping x past the partly covered pixel makes it the end of this stretch and the start of
    // the solid part.
    each(start, ++x, [&](int at, uint32_t color) {
      cover(at, color, at == span.left ? first : step * (at - start + 1));
    });
  }
  // Colours that vary by pixel must be stored one by one; a flat one without a transfer can be
  // filled as a run.
  if constexpr (kGradient || kTransfer) {
    each(x, span.right, [&](int at, uint32_t color) { row.Store(at, color); });
  } else if (x < span.right) {
    row.Fill(x, span.right, state.color);
  }
  // Here the full share comes first and then falls: a ramp of 4 with a coverage of 0.8 gives 0.8,
  // 0.6, 0.4, 0.2.
  const Fixed16 step = span.right_ramp > 1 ? span.right_coverage / span.right_ramp : 0;
  // When both edges share a pixel, x is already past span.right, and starting from the larger
  // keeps that pixel from being drawn twice.
  each(std::max(x, span.right), span.right + span.right_ramp,
       [&](int at, uint32_t color) { cover(at, color, span.right_coverage - step * (at - span.right)); });
}

template <class Row>
SpanWriter WriterFor(bool gradient, bool transfer) {
  // Rows without a colour space ignore the transfer and get the plain writer.
  if constexpr (Row::kSpace != kSpaceNone) {
    if (transfer) return gradient ? WriteSpan<Row, true, true> : WriteSpan<Row, false, true>;
  }
  return gradient ? WriteSpan<Row, true, false> : WriteSpan<Row, false, false>;
}

SpanWriter ChooseWriter(const CurveRenderRecord& record, bool gradient, bool transfer) {
  // Gradient colours reach an indexed row only with an inverse table, so without one there is no
  // writer.
  if (record.pixel_size <= 8 && gradient && !record.inverse_table) return nullptr;
  switch (record.pixel_size) {
    case 1: return WriterFor<IndexedRow<1>>(gradient, transfer);
    case 2: return WriterFor<IndexedRow<2>>(gradient, transfer);
    case 4: return WriterFor<IndexedRow<4>>(gradient, transfer);
    case 8: return WriterFor<IndexedRow<8>>(gradient, transfer);
    default: break;
  }
  // The format has to agree with the pixel size, or rows would be stepped through at the wrong
  // width.
  if (DirectPixelSize(record.pixel_format) != record.pixel_size) return nullptr;
  return WithDirectFormat(record.pixel_format, SpanWriter{}, [&]<class Format>(Format) {
    return WriterFor<DirectRow<Format>>(gradient, transfer);
  });
}

}  // namespace

bool CurveChooseSpanWriter(CurveSpanState& state, const CurveRenderRecord& record, bool has_gradient) {
  // A transfer record that is not active counts as none.
  const bool transfers = record.transfer && record.transfer->classification & TransferRecord::kActive;
  state.write = ChooseWriter(record, has_gradient, transfers);
  // Blending indexed pixels takes both tables, one to read colours and one to get back to an
  // index. Where this is false, the renderer turns anti-aliasing off.
  state.blends =
      record.pixel_size > 8 || (record.pixel_size == 8 && record.inverse_table && record.color_table);
  state.base = record.base;
  state.row_bytes = record.row_bytes;
  state.color = record.pixel_size == 16 ? static_cast<Color555>(record.color) : record.color;
  state.inverse_table = record.inverse_table;
  state.color_table = record.color_table;
  state.transfer.record = record.transfer;
  state.transfer.stored = 0;
  // The other fields are filled even when no writer fits, so callers must heed the answer before
  // using the state.
  return state.write != nullptr;
}

uint32_t ReplicatePixel(uint32_t value, int depth, uint16_t alpha) {
  // The high byte of alpha becomes the top byte, over the low 24 bits of the value.
  if (depth > 16) return (value & 0x00FFFFFF) | uint32_t{alpha} >> 8 << 24;
  // A 16-bit pixel keeps only the top bit of alpha.
  if (depth == 16) value = (value & 0x7FFF) | (alpha & 0x8000);
  for (int width = 1; width < 32; width *= 2) {
    // Each doubling copies what is there, starting at the pixel's own width: 0x2A at depth 8
    // becomes 0x2A2A, then 0x2A2A2A2A. At smaller depths the value must fit its depth, or its
    // extra bits would mix into the copies.
    if (width >= depth) value |= value << width;
  }
  return value;
}

}  // namespace ferrolink::curve
