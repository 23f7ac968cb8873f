#include "codecs/video/bmp/drawing.h"

#include <algorithm>

#include "codecs/video/bmp/plain_rows.h"
#include "codecs/video/bmp/run_lengths.h"
#include "frame/host_services.h"

namespace ferrolink::bmp {
namespace {

constexpr size_t kRunPieceBytes = 1024;
static_assert(kRunPieceBytes >= kLongestCodeBytes, "Every piece must hold a whole code");

// The part of the frame that has not been read yet.
struct FrameSource {
  const uint8_t* next;
  size_t left;
  DataProcRecord load;

  // Gives the next `count` bytes, or as many as are left. A piece may reach past the end of a file.
  ResultCode Peek(size_t count, ByteSpan& bytes) {
    const ResultCode result = load ? load(&next, static_cast<int32_t>(count)) : ResultOK;
    bytes = {next, std::min(count, left)};
    return result == ErrEndOfFile ? ResultOK : result;
  }

  void Advance(size_t count) {
    next += count;
    left -= count;
  }
};

// The last row may lack its padding.
ResultCode DrawPlainRows(const DataForm& form, const PictureRows& rows, FrameSource& source) {
  const RowConverter converter = MakeRowConverter(form);
  const size_t pixel_bytes = (rows.width * form.bits + 7) / 8;
  for (int y = 0; y < rows.height; ++y) {
    ByteSpan row;
    if (const ResultCode error = source.Peek(SourceRowBytes(rows.width, form.bits), row)) return error;
    if (row.size() < pixel_bytes) return ErrBadCompressedData;
    converter.convert(converter, rows.Row(y), row.data(), rows.width);
    source.Advance(row.size());
  }
  return ResultOK;
}

// Each piece starts at the first code that the piece before did not hold whole.
ResultCode DrawRuns(int bits, const PictureRows& rows, FrameSource& source) {
  for (RunCursor cursor; !cursor.ended;) {
    ByteSpan piece;
    if (const ResultCode error = source.Peek(source.load ? kRunPieceBytes : source.left, piece)) return error;
    ByteSpan rest = piece;
    if (const ResultCode error = DecodeRuns(bits, rows, cursor, rest)) return error;
    if (rest.size() == piece.size()) return cursor.PastLastPixel(rows) ? ResultOK : ErrBadCompressedData;
    source.Advance(piece.size() - rest.size());
  }
  return ResultOK;
}

ResultCode BMPDecodeRows(const DecompressParamBlock& params, const DataForm& form, const PictureRows& rows) {
  // The costliest way to get through a row of run lengths is a delta for each pixel, and one more code.
  const uint64_t row_bytes = SourceRowBytes(rows.width, form.bits);
  const uint64_t longest = form.IsRunLength()
                               ? (row_bytes * 8 / form.bits + 1) * kDeltaBytes * rows.height + kPairBytes
                               : row_bytes * rows.height;
  FrameSource source = {params.data, FrameLength(params, longest), params.load_data};
  return form.IsRunLength() ? DrawRuns(form.bits, rows, source) : DrawPlainRows(form, rows, source);
}

// A still picture that is watched as it arrives starts out white, and stays so where the runs skip.
bool WantsPrefill(const DecompressParamBlock& params, const DescribedData& data) {
  return (params.load_data || params.progress) && data.compression_stated && data.form.IsRunLength() &&
         data.form.compression != kBitFields;
}

ResultCode Prefill(ImageDescHandle description, int bits, const PictureRows& rows) {
  constexpr ColorRGB16 kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
  PaletteHandle table = nullptr;
  if (const ResultCode error = DescriptionColorTable(description, &table)) return error;
  if (!table) return ResultOK;
  for (int index = 0; index < std::min((*table)->Count(), 1 << bits); ++index) {
    if ((*table)->Entries()[index].color != kWhite) continue;
    FillWithIndex(bits, rows, static_cast<uint8_t>(index));
    break;
  }
  DestroyColorTable(table);
  return ResultOK;
}

}  // namespace

ResultCode DrawFrame(const DecompressParamBlock& params, const DescribedData& data, int width, int height) {
  PictureRows rows;
  if (const ResultCode error = PlacePicture(params, width, height, rows)) return error;
  if (params.destination.pixel_size != data.form.PixelSize()) return ErrUnsupportedDestination;
  if (WantsPrefill(params, data)) {
    if (const ResultCode error = Prefill(params.description, data.form.bits, rows)) return error;
  }
  return BMPDecodeRows(params, data.form, data.form.bottom_up ? rows.BottomUp() : rows);
}

}  // namespace ferrolink::bmp
