#include "codecs/video/bmp/run_lengths.h"

#include <algorithm>
#include <utility>

#include "codecs/video/bmp/format.h"
#include "frame/pixel_rows.h"

namespace ferrolink::bmp {
namespace {

constexpr size_t kGatherBytes = 2048;

// A run must not touch the pixels after it, which a delta may skip, and drawing it exactly costs branches on
// its length. So runs that adjoin are gathered in a buffer, in whole chunks, and go out together.
class BytePixels {
 public:
  static constexpr int kBits = 8;

  explicit BytePixels(uint8_t (&buffer)[kGatherBytes]) : buffer_(buffer) {}

  void Draw(uint8_t* row, int x, int count, uint8_t value) {
    uint8_t* const to = Append(row + x, count);
    for (int i = 0; i < count; i += kChunkBytes) FillPixels(to + i, value, kChunkBytes);
  }

  // `from` goes on to the end of the data.
  void Draw(uint8_t* row, int x, int count, ByteSpan from) {
    uint8_t* const to = Append(row + x, count);
    if (from.size() < kLongestCodeBytes) return CopyPixels(to, from.data(), count);
    for (int i = 0; i < count; i += kChunkBytes) std::memcpy(to + i, &from[i], kChunkBytes);
  }

  void Flush() {
    if (gathered_ > 0) CopyPixels(end_ - gathered_, buffer_, gathered_);
    gathered_ = 0;
  }

 private:
  static constexpr int kChunkBytes = 64;

  uint8_t* Append(uint8_t* destination, int count) {
    if (destination != end_ || gathered_ > kGatherBytes - kLongestCodeBytes) Flush();
    end_ = destination + count;
    return buffer_ + std::exchange(gathered_, gathered_ + count);
  }

  uint8_t* buffer_;
  size_t gathered_ = 0;
  uint8_t* end_ = nullptr;  // Of the gathered pixels' place in the destination.
};

// The first pixel of a byte is its high nibble.
struct NibblePixels {
  static constexpr int kBits = 4;

  static void Put(uint8_t* row, int x, unsigned index) {
    uint8_t& pair = row[x / 2];
    pair = static_cast<uint8_t>(x % 2 ? (pair & 0xF0) | index : (pair & 0x0F) | index << 4);
  }

  // The two pixels of `value` alternate.
  static void Draw(uint8_t* row, int x, int count, uint8_t value) {
    if (x % 2) {
      Put(row, x++, value >> 4);
      value = std::rotl(value, 4);
      --count;
    }
    FillPixels(row + x / 2, value, count / 2);
    if (count % 2) Put(row, x + count - 1, value >> 4);
  }

  static void Draw(uint8_t* row, int x, int count, ByteSpan from) {
    if (x % 2 == 0) return CopyLeadingBits(row + x / 2, from.data(), count * kBits);
    for (int i = 0; i < count; ++i) Put(row, x + i, i % 2 ? from[i / 2] & 0x0F : from[i / 2] >> 4);
  }
};

// Encoders that work on stored rows code their padding too. A run may reach into it, and is cut there.
template <class Pixels>
ResultCode DecodeCodes(Pixels& pixels, const PictureRows rows, RunCursor& at, ByteReader& in) {
  const auto padded_width = static_cast<int>(SourceRowBytes(rows.width, Pixels::kBits) * 8 / Pixels::kBits);
  const auto draw = [&](int count, auto source) {
    if (at.y == rows.height || count > padded_width - at.x) return false;
    if (at.x < rows.width) pixels.Draw(rows.Row(at.y), at.x, std::min(count, rows.width - at.x), source);
    at.x += count;
    return true;
  };

  while (in.Has(kPairBytes) && !at.ended) {
    const uint8_t* const code = in.Position();
    const uint8_t count = code[0], value = code[1];
    size_t length = kPairBytes;
    if (count > 0) {
      if (!draw(count, value)) return ErrBadCompressedData;
    } else if (value > kDelta) {
      length += (value * Pixels::kBits + 15) / 16 * 2;
      if (!in.Has(length)) break;
      if (!draw(value, in.Rest().subspan(kPairBytes))) return ErrBadCompressedData;
    } else if (value == kDelta) {
      length = kDeltaBytes;
      if (!in.Has(length)) break;
      at = {at.x + code[2], at.y + code[3]};
      if (at.x > padded_width || at.y > rows.height) return ErrBadCompressedData;
    } else if (value == kEndOfLine && at.y < rows.height) {
      at = {0, at.y + 1};
    } else {
      at.ended = true;
    }
    in.Skip(length);
  }
  return ResultOK;
}

}  // namespace

// Working on copies tells the compiler that drawing a byte does not change them.
ResultCode DecodeRuns(int bits, const PictureRows& rows, RunCursor& cursor, ByteSpan& data) {
  RunCursor at = cursor;
  ByteReader in(data);
  uint8_t buffer[kGatherBytes];
  BytePixels bytes(buffer);
  NibblePixels nibbles;
  const ResultCode result = bits == 8 ? DecodeCodes(bytes, rows, at, in) : DecodeCodes(nibbles, rows, at, in);
  bytes.Flush();
  cursor = at;
  data = in.Rest();
  return result;
}

void FillWithIndex(int bits, const PictureRows& rows, uint8_t index) {
  for (int y = 0; y < rows.height; ++y) {
    if (bits == 8) {
      FillPixels(rows.Row(y), index, rows.width);
    } else {
      NibblePixels::Draw(rows.Row(y), 0, rows.width, static_cast<uint8_t>(index << 4 | index));
    }
  }
}

}  // namespace ferrolink::bmp
