/*
 * Finds the line data of a frame by peeking at chunk starts and skipping the chunks that are not
 * wanted. `PeekChunkWord` holds each length against the bytes that are left, and both walkers
 * count on that check before they skip or narrow anything. Once the wanted chunk is found,
 * `data.left` shrinks to the chunk's own length, so that later reads end with it.
 */
#include "codecs/animation/chunks.h"

#include <algorithm>

namespace ferrolink::animation {
namespace {

// A header must reach as far as the line count.
constexpr size_t kShortestHeaderBytes = 6;

ResultCode ReadHeaderFields(FrameData& data, size_t length, ImageHeader& header) {
  if (length < kShortestHeaderBytes) return ErrBadCompressedData;
  ByteReader in;
  if (const ResultCode error = data.Peek(std::min(length, kHeaderBytes), in)) return error;
  header.first_line = in.Big16();
  in.Skip(sizeof(uint16_t));
  // A count of 0 keeps the picture's height, which `ReadImageHeader` has put there beforehand.
  if (const int count = in.Big16()) header.line_count = count;
  header.map_width = in.Big16();
  // Skips the length that the frame gives, not the bytes read: of a 12-byte header 8 are read and
  // 12 passed.
  return RLELoadData(data, length);
}

}  // namespace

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
      // The length counts from the chunk word, so it is set before `Advance` moves past word and
      // type.
      data.left = word.Length();
      data.Advance(kAuxiliaryStartBytes);
      return ResultOK;
    }
    if (const ResultCode error = RLELoadData(data, word.Length())) return error;
  }
}

}  // namespace ferrolink::animation
