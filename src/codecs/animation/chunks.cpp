#include "codecs/animation/chunks.h"

#include <algorithm>

namespace ferrolink::animation {
namespace {

constexpr size_t kUnknownSize = INT32_MAX;
constexpr size_t kDefaultPieceBytes = 4096;

// A header must reach as far as the line count.
constexpr size_t kShortestHeaderBytes = 6;

ResultCode ReadHeaderFields(FrameData& data, size_t length, ImageHeader& header) {
  if (length < kShortestHeaderBytes) return ErrBadCompressedData;
  ByteReader in;
  if (const ResultCode error = data.Peek(std::min(length, kHeaderBytes), in)) return error;
  header.first_line = in.Big16();
  in.Skip(sizeof(uint16_t));
  if (const int count = in.Big16()) header.line_count = count;
  header.map_width = in.Big16();
  return RLELoadData(data, length);
}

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

ResultCode RLELoadData(FrameData& data, size_t count) {
  if (count > data.left) return ErrBadCompressedData;
  while (count > 0) {
    const size_t step = data.load ? std::min(count, data.piece_bytes) : count;
    ByteReader unread;
    if (const ResultCode error = data.Peek(step, unread)) return error;
    data.Advance(step);
    count -= step;
  }
  return ResultOK;
}

ResultCode PeekChunkWord(FrameData& data, RLEChunkWord& word) {
  ByteReader in;
  if (const ResultCode error = data.Peek(RLEChunkWord::kBytes, in)) return error;
  word = {in.Big32()};
  const size_t shortest = word.IsAuxiliary() ? kAuxiliaryStartBytes : kChunkStartBytes;
  return word.Length() < shortest || word.Length() > data.left ? ErrBadCompressedData : ResultOK;
}

ResultCode ReadImageHeader(FrameData& data, int height, ImageHeader& header) {
  header = {.line_count = height};
  for (;;) {
    if (const ResultCode error = PeekChunkWord(data, header.word)) return error;
    if (!header.word.IsAuxiliary()) break;
    if (const ResultCode error = RLELoadData(data, header.word.Length())) return error;
  }
  data.left = header.word.Length();

  ByteReader start;
  if (const ResultCode error = data.Peek(kChunkStartBytes, start)) return error;
  start.Skip(RLEChunkWord::kBytes);
  const size_t header_length = start.Big16();
  data.Advance(kChunkStartBytes);
  return header_length == 0 ? ResultOK : ReadHeaderFields(data, header_length, header);
}

ResultCode FindImageMap(FrameData& data, bool& found) {
  for (found = false;;) {
    RLEChunkWord word;
    if (const ResultCode error = PeekChunkWord(data, word)) return error;
    if (!word.IsAuxiliary()) return ResultOK;

    ByteReader start;
    if (const ResultCode error = data.Peek(kAuxiliaryStartBytes, start)) return error;
    start.Skip(RLEChunkWord::kBytes);
    found = start.Big32() == kImageMapAtom;
    if (found) {
      data.left = word.Length();
      data.Advance(kAuxiliaryStartBytes);
      return ResultOK;
    }
    if (const ResultCode error = RLELoadData(data, word.Length())) return error;
  }
}

}  // namespace ferrolink::animation
