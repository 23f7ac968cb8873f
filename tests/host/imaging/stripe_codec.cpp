/*
 * Registers a fake decompressor and compressor under `kStripeCodec`, both steered by the
 * `StripeScript` that lives at the time. The script supplies the capabilities, wanted formats and
 * prepare hook, and takes back a letter for each decompressor step and a copy of each band's
 * parameters. The decompressor rides on a base decompressor that it opens itself, and what
 * `Prepare` works out for a band reaches `Render` through the band's frame record. The compressor
 * makes the same one-byte lines, so the two can be tested as a pair.
 */
#include "tests/host/imaging/stripe_codec.h"

#include "host/components/host_component.h"
#include "host/imaging/compositor.h"

namespace ferrolink::test {
namespace {

using namespace host;

// The codec's methods use this without a null check, so a `StripeScript` has to be alive whenever
// one of them is called.
StripeScript* script = nullptr;

// Answers ResultOK so that a method can log itself and succeed in one statement.
ResultCode Note(char call) {
  script->calls += call;
  return ResultOK;
}

class StripeDecompressor : public HostComponent {
 public:
  static constexpr auto Methods() {
    using Self = StripeDecompressor;
    using namespace BaseCodecCalls;
    return std::array{Method<&Self::Negotiate>(kNegotiateDestination),
                      Method<&Self::Initialize>(kInitialize),
                      Method<&Self::Prepare>(kPrepareBand),
                      Method<&Self::Render>(kRenderBand),
                      Method<&Self::Finish>(kFinishBand),
                      Method<&Self::Lock>(kLockForQueue),
                      Method<&Self::Unlock>(kUnlockAfterQueue)};
  }

  ResultCode Open() {
    // The base has to be open before it can be told that `self` is its target; when the opening
    // fails, that error is the answer.
    const ResultCode error =
        OpenFirstComponentChecked(kImageDecompressorType, kBaseDecompressorSubtype, Out(base_));
    return error ? error : Call(base_.get(), kAssignTarget, self);
  }
  Slot Unserved(ComponentCallBlock& call) { return PassCallToDelegate(&call, base_.get()); }

 private:
  // Worked out once in `Prepare`, so that `Render` needs no look at the decompress parameters.
  struct Frame {
    PixelFormat format;
    int width, lines_above, lines, rows_per_line, extra_rows;
  };

  ResultCode Negotiate(DecompressParamBlock* params) {
    *params->capabilities = script->capabilities;
    if (!script->wanted_formats.empty()) {
      std::vector<PixelFormat> listed = script->wanted_formats;
      // A zero ends the list, so two wanted formats make three entries.
      listed.push_back(0);
      // `params` gets a bare handle, so the block is kept in a member to outlive this call. The
      // next negotiation that lists formats replaces it.
      formats_ =
          BlockOf({reinterpret_cast<const uint8_t*>(listed.data()), listed.size() * sizeof(PixelFormat)});
      params->wanted_formats = HandleOf<PixelFormat>(formats_.get());
    }
    return Note('N');
  }

  ResultCode Initialize(BandCodecSetupRecord* setup) {
    // `Prepare` writes a whole `Frame` into the record, so the size asked for here must cover it.
    setup->frame_record_size = sizeof(Frame);
    return Note('I');
  }

  ResultCode Prepare(DecompressParamBlock* params, BandDrawRecord* band) {
    // Copied before `on_prepare` runs, so `bands` shows what the host passed and not what the hook
    // made of it.
    script->bands.push_back(*params);
    // An odd 4:2:2 width of 5 becomes 6. Only the first band skips the bytes of the lines above
    // it, and only the last one draws the extra height.
    const PixelFormat format = params->destination.Format();
    *static_cast<Frame*>(band->frame_record) = {
        .format = format,
        .width = RoundUp(params->destination_rect.Width() + script->capabilities.extend_width,
                         IsPacked422(format) ? 2 : 1),
        .lines_above = params->conditions & kConditionFirstBand ? params->start_line : 0,
        .lines = params->stop_line - params->start_line,
        .rows_per_line = params->matrix_flags & kMatrixDoubleSize ? 2 : 1,
        .extra_rows = params->conditions & kConditionLastBand ? script->capabilities.extend_height : 0};
    Note('P');
    // The hook gets the host's own block, so its changes reach the host, and its error becomes the
    // result of the call.
    return script->on_prepare ? script->on_prepare(*params) : ResultOK;
  }

  ResultCode Render(BandDrawRecord* band) {
    Note('R');
    const Frame& frame = *static_cast<Frame*>(band->frame_record);
    band->data += frame.lines_above;
    uint8_t* row = band->base;
    for (int line = 0; line < frame.lines; ++line, row += band->row_bytes * frame.rows_per_line) {
      // When there is a loader, it is called before each byte is read, and gets the address of the
      // data pointer so that it can move it.
      if (band->load_data && band->load_data(&band->data, 1)) return ErrDataProcFailed;
      const uint8_t grey = *band->data++;
      // The lines above the damage stay drawn.
      if (grey == kDamagedStripe) return ErrBadCompressedData;
      // The last line also covers the extra rows: 2 rows for a line and an extra height of 3 make
      // it 5 rows high. The rectangle starts at 0 because `row` already points at the line.
      const Rect16 rect =
          Rect16::OfSize(frame.width, frame.rows_per_line + (line + 1 == frame.lines ? frame.extra_rows : 0));
      if (grey) Fill({row, band->row_bytes, rect, frame.format}, rect, MakeArgb(grey, grey, grey, 0));
    }
    return ResultOK;
  }

  ResultCode Finish() { return Note('F'); }
  ResultCode Lock() { return Note('L'); }
  ResultCode Unlock() { return Note('U'); }

  UniqueInstance base_;
  UniqueBlock<> formats_;
};

class StripeCompressor : public HostComponent {
 public:
  static constexpr auto Methods() {
    using Self = StripeCompressor;
    using namespace ImageCodecCalls;
    return std::array{Method<&Self::WorstCase>(kWorstCaseCompressedSize),
                      Method<&Self::Check>(kCheckCompressRequest), Method<&Self::Compress>(kCompressBand)};
  }

 private:
  ResultCode WorstCase(const PixelMapRecord*, const Rect16* rect, int16_t, CodecQuality, int32_t* size) {
    *size = rect->Height();
    return ResultOK;
  }

  ResultCode Check(CompressParamBlock* params) {
    *params->capabilities = script->capabilities;
    return ResultOK;
  }

  // The top of the bounds is the band's first line, counted from the base.
  static PixelView BandOf(const PixelMapRecord& map, int start_line) {
    PixelView band = PixelView::Of(map);
    band.base += map.bounds.top * band.row_bytes;
    // Lets the caller count lines in the whole frame: with a map top of 2 and a start line of 6,
    // `At(0, 6)` reads row 2 from the map's base.
    band.bounds.top = static_cast<int16_t>(start_line);
    return band;
  }

  // Reads the last column of the margin, too.
  ResultCode Compress(CompressParamBlock* params) {
    script->compressed_bands.push_back(*params);
    const PixelView source = BandOf(params->source, params->start_line);
    for (int y = params->start_line; y < params->stop_line; ++y) {
      // The two pixels are merged, so a mark in either the first column or the last one shows in
      // the byte. With a right edge of 10 and an extra width of 2, the last column is 11.
      uint8_t grey = GreenOf(source.At(0, y) |
                             source.At(source.bounds.right + script->capabilities.extend_width - 1, y));
      if (grey == kDamagedStripe) return ErrCodecFailed;
      // With temporal quality, a line whose grey equals the first column of the previous frame is
      // sent as 0, which the decompressor leaves as it was. The damage test comes first, so an
      // unchanged line can still fail.
      if (params->temporal_quality && grey == GreenOf(BandOf(params->previous, params->start_line).At(0, y)))
        grey = 0;
      // Without a flush procedure the byte goes to the place of its line in the frame, so bands do
      // not overwrite each other.
      if (!params->flush) params->data[y] = grey;
      if (params->flush && params->flush(&grey, 1)) return ErrDataProcFailed;
    }
    (*params->description)->data_size = params->stop_line;
    return ResultOK;
  }
};

}  // namespace

StripeScript::StripeScript() {
  // Both components are registered together, so finding the decompressor is enough to skip the
  // pair. They stay registered when the script goes.
  if (FindFirstComponent(kImageDecompressorType, kStripeCodec) == Component::kNone) {
    RegisterHostComponent<StripeDecompressor>(kImageDecompressorType, kStripeCodec, "Stripes");
    RegisterHostComponent<StripeCompressor>(kImageCompressorType, kStripeCodec, "Stripes");
  }
  script = this;
}

StripeScript::~StripeScript() { script = nullptr; }

}  // namespace ferrolink::test
