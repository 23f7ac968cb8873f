// What the decompressors that draw a frame as one band have in common.
#pragma once

#include "frame/byte_reader.h"
#include "frame/records/image_codec.h"

namespace ferrolink {

// Asks for one band of the picture's height, without a margin.
void AskForWholeFrames(CodecCapsRecord& caps, int height);

// Where a picture is drawn.
struct PictureRows {
  uint8_t* top = nullptr;
  ptrdiff_t row_bytes = 0;
  int width = 0;
  int height = 0;

  uint8_t* Row(int y) const { return top + y * row_bytes; }
  PictureRows BottomUp() const { return {Row(height - 1), -row_bytes, width, height}; }
};

// Finds the rows of a picture at the top left of the destination rectangle. Nothing clips it afterwards, so
// a picture that is empty or does not fit is refused.
ResultCode PlacePicture(const DecompressParamBlock& params, int width, int height, PictureRows& rows);

// The length of the frame as the caller or else its description gives it; failing both, `longest`.
size_t FrameLength(const DecompressParamBlock& params, uint64_t longest);

// Gives `length` bytes at `data` in one piece, loading them first where there is a procedure.
ResultCode LoadWholeFrame(const uint8_t* data, size_t length, DataProcRecord load, ByteSpan& frame);

}  // namespace ferrolink
