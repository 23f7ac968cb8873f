#include "frame/frame_data.h"

#include <algorithm>

namespace ferrolink {
namespace {

constexpr size_t kDefaultPieceBytes = 4096;

}  // namespace

FrameData FrameData::Whole(const uint8_t* data, int32_t size, ImageDescHandle description) {
  if (size <= 0 && description) size = (*description)->data_size;
  if (!data) return {nullptr, 0};
  return {data, size > 0 ? static_cast<size_t>(size) : kUnknownSize};
}

FrameData FrameData::InPieces(const uint8_t* data, int32_t piece_bytes, DataProcRecord load) {
  return {data, kUnknownSize, load, piece_bytes > 0 ? static_cast<size_t>(piece_bytes) : kDefaultPieceBytes};
}

ResultCode FrameData::Peek(size_t count, ByteReader& bytes) {
  if (load && load(&next, static_cast<int32_t>(count))) return ErrDataProcFailed;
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
