/*
 * Settles where a decompressor draws a whole frame and which bytes it reads, with FrameLength able
 * to supply the length that LoadWholeFrame takes.
 */
#include "frame/whole_frames.h"

#include <algorithm>

#include "frame/host_services.h"

namespace ferrolink {

void AskForWholeFrames(CodecCapsRecord& caps, int height) {
  caps.extend_width = caps.extend_height = 0;
  caps.band_minimum = caps.band_increment = static_cast<int16_t>(height);
}

ResultCode PlacePicture(const DecompressParamBlock& params, int width, int height, PictureRows& rows) {
  const PixelMapRecord& map = params.destination;
  const Rect16 rect = params.destination_rect;
  // The sizes are checked before `rows` is written, so a refused picture leaves the caller's rows
  // as they were.
  if (width <= 0 || height <= 0 || width > rect.Width() || height > rect.Height()) return ErrBadParameter;
  const ptrdiff_t row_bytes = PixelMapRowBytes(&map);
  rows = {map.Address(rect.left, rect.top, row_bytes), row_bytes, width, height};
  return ResultOK;
}

// With a loading procedure the caller's size is only that of the first piece.
size_t FrameLength(const DecompressParamBlock& params, uint64_t longest) {
  if (!params.data && !params.load_data) return 0;
  if (params.buffer_size > 0 && !params.load_data) return params.buffer_size;
  const int32_t described = (*params.description)->data_size;
  // The cap keeps a large `longest` within the int32_t that LoadWholeFrame passes to the
  // procedure.
  return described > 0 ? described : std::min<uint64_t>(longest, INT32_MAX);
}

ResultCode LoadWholeFrame(const uint8_t* data, size_t length, DataProcRecord load, ByteSpan& frame) {
  // The procedure gets the address of `data` and may move it, so the span is built only
  // afterwards.
  if (load && load(&data, static_cast<int32_t>(length))) return ErrDataProcFailed;
  frame = {data, length};
  return ResultOK;
}

}  // namespace ferrolink
