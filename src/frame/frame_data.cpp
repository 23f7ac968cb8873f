#include "frame/frame_data.h"

#include <algorithm>

namespace ferrolink {
namespace {

constexpr size_t kDefaultPieceBytes = 4096;

size_t KnownSize(int32_t size, ImageDescHandle description) {
  if (size <= 0 && description) size = (*description)->data_size;
  return size > 0 ? static_cast<size_t>(size) : FrameData::kUnknownSize;
}

}  // namespace

FrameData FrameData::Whole(const uint8_t* data, int32_t size, ImageDescHandle description) {
  if (!data) return {nullptr, 0};
  return {data, KnownSize(size, description)};
}

FrameData FrameData::InPieces(const uint8_t* data, int32_t piece_bytes, DataProcRecord load,
                              ImageDescHandle description) {
  return {data, KnownSize(0, description), load,
          piece_bytes > 0 ? static_cast<size_t>(piece_bytes) : kDefaultPieceBytes};
}

// The procedure is asked for what the codec asks, but nothing is read past the frame's end. Where nothing is
// left, it is not asked at all: the bytes are missing, as they would be in a frame given whole.
ResultCode FrameData::Peek(size_t count, ByteReader& bytes) {
  if (load && left > 0 && load(&next, static_cast<int32_t>(count))) return ErrDataProcFailed;
  bytes = ByteReader(next, next + std::min(count, left));
  return ResultOK;
}

ResultCode FrameData::Skip(size_t count) {
  if (count > left) return ErrBadCompressedData;
  while (count > 0) {
    const size_t step = load ? std::min(count, piece_bytes) : count;
    ByteReader unread;
    if (const ResultCode error = Peek(step, unread)) return error;
    Advance(step);
    count -= step;
  }
  return ResultOK;
}

}  // namespace ferrolink
