/*
 * Answers the host's questions about frame sizes, qualities and hits, with no use of the
 * component's state. The size limits are reckoned from dimensions alone, while the size of a frame
 * and a hit test read the frame itself. Those two first read the image header, which moves the
 * frame data on to the coded lines, and then go through `WalkImage` with a visitor that draws
 * nothing. Sizes are summed in 64 bits and narrowed only once they are known to fit.
 */
#include "codecs/animation/queries.h"

#include "codecs/animation/chunks.h"
#include "codecs/animation/image_map.h"
#include "codecs/animation/line_walker.h"

namespace ferrolink::animation {
namespace {

// Bytes allowed for one line, rounded down. At 16 bits a width of 100 gives (500 + 5) / 2 = 252.
int64_t LineAllowance(int depth, int64_t width) {
  switch (depth) {
    case 1: return (5 * width + 75) / 16;
    case 2: return 7 * (width + 15) / 16;
    case 4: return 7 * (width + 7) / 8;
    case 8: return 7 * (width + 3) / 4;
    case 16: return (5 * width + 5) / 2;
    case 24: return 3 * width + 3;
    default: return 7 * (width + 1) / 2;
  }
}

// Callers have come to expect the first two estimates. Wide pictures that do not compress outgrow both.
int64_t WorstCaseFrameBytes(LineShape shape, int64_t height) {
  // Rows are rounded up to whole bytes and get 16 more: 100 pixels of 16 bits make 1615 / 8 + 16 =
  // 217 a row.
  const int64_t uncompressed = ((shape.width * shape.depth + 15) / 8 + 16) * height;
  const int64_t allowed = height * (LineAllowance(shape.depth, shape.width) + 1) + 31;
  // What the coding itself can need: every line at its worst, one chunk start with its header, and
  // the end marker.
  const int64_t written =
      height * shape.WorstCaseBytes() + int{kChunkStartBytes + kHeaderBytes} + EndMarkerBytes(shape.depth);
  return std::max({uncompressed, allowed, written});
}

// Visits all coded lines of an image chunk, and so finds any damage that drawing it would.
template <class Visitor>
ResultCode WalkImage(const FrameData& line_data, const ImageHeader& header, LineShape shape, int height,
                     Visitor& visitor) {
  ByteReader in(line_data.next, line_data.next + line_data.left);
  // Lines from the header's first one down to the bottom of the picture.
  const int room = height - header.first_line;
  if (const ResultCode error = WalkLines(in, std::min(header.line_count, room), shape, visitor)) return error;
  // A header may claim more lines than fit if the data ends after those that do. With a height of
  // 100, a first line of 90 and a count of 20, ten lines are walked and the end marker must
  // follow.
  return header.line_count <= room || AtEndMarker(in, shape.depth) ? ResultOK : ErrBadCompressedData;
}

ResultCode MeasureWhole(ImageDescHandle description, FrameData data, int64_t& size) {
  const uint8_t* const start = data.next;
  const ImageDescRecord image = description ? **description : ImageDescRecord{};
  ImageHeader header;
  if (const ResultCode error = ReadImageHeader(data, image.height, header)) return error;
  // Measured from the saved start, because reading the header has moved `data.next`. Whatever was
  // passed over on the way is counted too.
  size = data.next + data.left - start;

  const LineShape shape = {BitsOfDepth(image.depth), image.width};
  IgnoreCodes visitor;
  return IsCodedDepth(shape.depth) ? WalkImage(data, header, shape, image.height, visitor) : ResultOK;
}

// The first chunk word is there already. The procedure passes over each auxiliary chunk without loading it.
ResultCode MeasureInPieces(const uint8_t* data, const DataProcRecord& load, int64_t& size) {
  // The bound ends a chain of auxiliary chunks as soon as the sum outgrows the 32-bit answer.
  for (size = 0; size <= INT32_MAX;) {
    FrameData chunk = FrameData::Whole(data, 0, nullptr);
    RLEChunkWord word;
    if (const ResultCode error = PeekChunkWord(chunk, word)) return error;
    size += word.Length();
    if (!word.IsAuxiliary()) break;
    // The order matters: the call without a pointer passes over the chunk, and the last one asks
    // for the next chunk word. It may change `data`, so each round builds its `FrameData` anew.
    // The first call that fails stops the rest.
    if (load(&data, 0) || load(nullptr, static_cast<int32_t>(word.Length())) ||
        load(&data, RLEChunkWord::kBytes)) {
      return ErrDataProcFailed;
    }
  }
  return size <= INT32_MAX ? ResultOK : ErrBadCompressedData;
}

// A visitor that remembers what the frame writes at one point. Its answer stays 0 if no literal or
// run covers the point. At 8 bits, a 0 can also be the pixel's own value.
class RLEHitTest {
 public:
  // A negative column gets line -1, which no line matches. Division truncates toward zero, so
  // column -1 would otherwise fall in unit 0.
  RLEHitTest(int depth, int line, int column)
      : indexed_(depth == 8),
        line_(column < 0 ? -1 : line),
        column_(column),
        unit_(indexed_ ? column / kPerUnit : column) {}

  void BeginLine(int line) { on_line_ = line == line_; }
  void Literal(int x, const uint8_t* units, int count) {
    // Indexes bytes from the start of the literal. If a unit holds 4 pixels, column 10 is in unit
    // 2, and a literal from unit 1 has it at 10 - 4 = 6.
    if (Covers(x, count)) answer_ = indexed_ ? units[column_ - x * kPerUnit] : 1;
  }
  void Run(int x, const uint8_t* unit, int count) {
    // A run has a single unit to look in, so only the place within the unit counts: 10 % 4 = 2 for
    // the same column.
    if (Covers(x, count)) answer_ = indexed_ ? unit[column_ % kPerUnit] : 1;
  }

  uint8_t Answer() const { return answer_; }

 private:
  static constexpr int kPerUnit = UnitBytes(8);

  bool Covers(int x, int count) const { return on_line_ && unit_ >= x && unit_ < x + count; }

  bool indexed_;
  int line_, column_, unit_;
  bool on_line_ = false;
  uint8_t answer_ = 0;
};

}  // namespace

ResultCode RLE_CDGetCompressionTime(RLEGlobals&, const PixelMapRecord*, const Rect16*, int16_t depth,
                                    CodecQuality* spatial, CodecQuality* temporal, uint32_t* time) {
  const bool always_lossless = BitsOfDepth(depth) <= 8;
  // The quality is kept off 0, which `RLEQualityToTolerance` treats apart: beyond 16 bits, 0 gives
  // a tolerance of 0, but 1 gives 255 / 32 + 10 = 17.
  if (spatial) *spatial = always_lossless ? kQualityLossless : std::max<CodecQuality>(*spatial, 1);
  // A temporal quality of 0 is left as it is at all depths.
  if (temporal && *temporal != 0 && always_lossless) *temporal = kQualityLossless;
  if (time) *time = 0;
  return ResultOK;
}

ResultCode RLE_CDGetMaxCompressionSize(RLEGlobals& globals, const PixelMapRecord* source, const Rect16* rect,
                                       int16_t depth, CodecQuality quality, int32_t* size) {
  return RLE_CDGetMaxCompressionSizeWithSources(globals, source, rect, depth, quality, nullptr, size);
}

ResultCode RLE_CDGetMaxCompressionSizeWithSources(RLEGlobals&, const PixelMapRecord*, const Rect16* rect,
                                                  int16_t depth, CodecQuality, const SourceDataEntry* sources,
                                                  int32_t* size) {
  // Empty rectangles pass: even with no rows the estimate keeps its fixed bytes.
  if (!rect || !size || rect->Width() < 0 || rect->Height() < 0 || !IsCodedDepth(BitsOfDepth(depth))) {
    return ErrBadParameter;
  }
  int64_t bytes = WorstCaseFrameBytes({BitsOfDepth(depth), rect->Width()}, rect->Height());
  // An image map at least doubles the room. A frame of 1000 bytes becomes 2000 with a map of 300,
  // and 2500 with one of 1500.
  if (const SourceDataEntry* map = FindImageMapSource(sources))
    bytes += std::max(bytes, WorstCaseImageMapBytes(*map));
  if (bytes > INT32_MAX) return ErrBadParameter;
  *size = static_cast<int32_t>(bytes);
  return ResultOK;
}

ResultCode RLE_CDGetCompressedImageSize(RLEGlobals&, ImageDescHandle description, const uint8_t* data,
                                        int32_t data_size, const DataProcRecord* load_data, int32_t* size) {
  if (!data || !size) return ErrBadParameter;
  int64_t measured = 0;
  // Both the record pointer and the procedure in it must be set for loading in pieces. That way
  // needs no description.
  const ResultCode error =
      load_data && *load_data
          ? MeasureInPieces(data, *load_data, measured)
          : MeasureWhole(description, FrameData::Whole(data, data_size, description), measured);
  // On an error the caller's size keeps its old value.
  if (!error) *size = static_cast<int32_t>(measured);
  return error;
}

ResultCode RLE_CDHitTestData(RLEGlobals&, ImageDescHandle description, const uint8_t* data, int32_t data_size,
                             Point16 point, uint8_t* hit) {
  if (!description || !data || !hit) return ErrBadParameter;
  *hit = 0;
  const ImageDescRecord& image = **description;
  FrameData frame = FrameData::Whole(data, data_size, description);
  bool is_map = false;
  ImageHeader header;
  if (const ResultCode error = FindImageMap(frame, is_map)) return error;
  if (const ResultCode error = ReadImageHeader(frame, image.height, header)) return error;

  const int line = point.v - header.first_line;
  // A point above or below the coded lines is a valid question with the answer 0, whatever the
  // depth.
  if (line < 0 || line >= header.line_count) return ResultOK;
  // A map has its own depth, and its own width unless that is 0, when the picture's width serves.
  const LineShape shape = {is_map ? kImageMapDepth : image.depth,
                           is_map && header.map_width ? header.map_width : image.width};
  if (shape.depth < 8 || !IsCodedDepth(shape.depth)) return ErrNotImplemented;

  RLEHitTest test(shape.depth, line, point.h);
  // For a map this makes the room in `WalkImage` equal to the line count, so the picture's height
  // does not cut it short.
  const int height = is_map ? header.first_line + header.line_count : image.height;
  // The walk goes on past the point, so damage further down still gives an error, and the answer
  // stays 0.
  if (const ResultCode error = WalkImage(frame, header, shape, height, test)) return error;
  *hit = test.Answer();
  return ResultOK;
}

ResultCode RLE_CDHitTestDataWithFlags(RLEGlobals& globals, ImageDescHandle description, const uint8_t* data,
                                      int32_t data_size, Point16 point, uint32_t* hit) {
  if (!hit) return ErrBadParameter;
  // Set here because the call can fail before it writes an answer; the flags are then 0.
  uint8_t answer = 0;
  const ResultCode result = RLE_CDHitTestData(globals, description, data, data_size, point, &answer);
  *hit = answer != 0;
  return result;
}

}  // namespace ferrolink::animation
