#include "codecs/video/bmp/run_lengths.h"

#include <algorithm>

#include "codecs/video/bmp/format.h"
#include "frame/pixel_rows.h"

namespace ferrolink::bmp {
namespace {

struct BytePixels {
  static constexpr int kBits = 8;

  static void Repeat(uint8_t* row, int x, int count, uint8_t value) { FillPixels(row + x, value, count); }
  static void Copy(uint8_t* row, int x, int count, const uint8_t* from) { CopyPixels(row + x, from, count); }
};

// The first pixel of a byte is its high nibble.
struct NibblePixels {
  static constexpr int kBits = 4;

  static void Put(uint8_t* row, int x, unsigned index) {
    uint8_t& pair = row[x / 2];
    pair = static_cast<uint8_t>(x % 2 ? (pair & 0xF0) | index : (pair & 0x0F) | index << 4);
  }

  // The two pixels of `value` alternate.
  static void Repeat(uint8_t* row, int x, int count, uint8_t value) {
    if (x % 2) {
      Put(row, x++, value >> 4);
      value = std::rotl(value, 4);
      --count;
    }
    FillPixels(row + x / 2, value, count / 2);
    if (count % 2) Put(row, x + count - 1, value >> 4);
  }

  static void Copy(uint8_t* row, int x, int count, const uint8_t* from) {
    if (x % 2 == 0) return CopyLeadingBits(row + x / 2, from, count * kBits);
    for (int i = 0; i < count; ++i) Put(row, x + i, i % 2 ? from[i / 2] & 0x0F : from[i / 2] >> 4);
  }
};

// Encoders that work on stored rows code their padding too. A run may reach into it, and is cut there.
template <class Pixels>
ResultCode DecodeCodes(const PictureRows rows, RunCursor& at, ByteReader& in) {
  const auto padded_width = static_cast<int>(SourceRowBytes(rows.width, Pixels::kBits) * 8 / Pixels::kBits);
  const auto draw = [&](int count, auto routine, auto source) {
    if (at.y == rows.height || count > padded_width - at.x) return false;
    if (at.x < rows.width) routine(rows.Row(at.y), at.x, std::min(count, rows.width - at.x), source);
    at.x += count;
    return true;
  };

  while (in.Has(kPairBytes) && !at.ended) {
    const uint8_t* const code = in.Position();
    const uint8_t count = code[0], value = code[1];
    size_t length = kPairBytes;
    if (count > 0) {
      if (!draw(count, Pixels::Repeat, value)) return ErrBadCompressedData;
    } else if (value > kDelta) {
      length += (value * Pixels::kBits + 15) / 16 * 2;
      if (!in.Has(length)) break;
      if (!draw(value, Pixels::Copy, code + kPairBytes)) return ErrBadCompressedData;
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
  const ResultCode result =
      bits == 8 ? DecodeCodes<BytePixels>(rows, at, in) : DecodeCodes<NibblePixels>(rows, at, in);
  cursor = at;
  data = in.Rest();
  return result;
}

void FillWithIndex(int bits, const PictureRows& rows, uint8_t index) {
  const auto repeat = bits == 8 ? BytePixels::Repeat : NibblePixels::Repeat;
  const auto value = static_cast<uint8_t>(bits == 8 ? index : index * 0x11);
  for (int y = 0; y < rows.height; ++y) repeat(rows.Row(y), 0, rows.width, value);
}

}  // namespace ferrolink::bmp
