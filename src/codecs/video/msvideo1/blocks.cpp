#include "codecs/video/msvideo1/blocks.h"

#include <algorithm>

#include "codecs/video/msvideo1/format.h"
#include "frame/pixel_rows.h"

namespace ferrolink::msvideo1 {
namespace {

// At either depth a block is worked out in 16-bit lanes, two lines to a vector, the lower line first.
struct Block {
  __m128i bottom, top;
};

// From a block's bottom line to the three above it. Lines above the picture fall on its first line, and
// are drawn before it.
struct LineOffsets {
  ptrdiff_t second, third, fourth;
};

LineOffsets OffsetsAbove(int bottom_line, ptrdiff_t row_bytes) {
  const auto up = [&](int lines) { return -std::min(lines, bottom_line) * row_bytes; };
  return {up(1), up(2), up(3)};
}

struct Indexes {
  static constexpr size_t kBytes = 1;

  static bool IsFill(uint16_t code) { return code >= kCommandBit && code < kFirstEightIndexesCode; }
  static bool HasEightColors(uint16_t code, const uint8_t*) { return code >= kFirstEightIndexesCode; }
  static uint16_t FillPixel(uint16_t code) { return code & 0xFF; }

  static __m128i Widen(__m128i colors) { return _mm_unpacklo_epi8(colors, _mm_setzero_si128()); }
  static __m128i TwoColors(const uint8_t* from) { return Widen(_mm_cvtsi32_si128(LoadLittle16(from))); }
  static __m128i EightColors(const uint8_t* from) { return Widen(_mm_loadu_si64(from)); }

  static void Store(uint8_t* at, LineOffsets lines, Block block) {
    const __m128i pixels = _mm_packus_epi16(block.bottom, block.top);
    StoreNative(at + lines.fourth, _mm_cvtsi128_si32(_mm_srli_si128(pixels, 12)));
    StoreNative(at + lines.third, _mm_cvtsi128_si32(_mm_srli_si128(pixels, 8)));
    StoreNative(at + lines.second, _mm_cvtsi128_si32(_mm_srli_si128(pixels, 4)));
    StoreNative(at, _mm_cvtsi128_si32(pixels));
  }
};

struct Colors555 {
  static constexpr size_t kBytes = 2;

  static bool IsFill(uint16_t code) { return code >= kCommandBit; }
  static bool HasEightColors(uint16_t, const uint8_t* colors) {
    return LoadLittle16(colors) & kEightColorsBit;
  }
  static uint16_t FillPixel(uint16_t code) { return Swap16(code); }

  static __m128i Swap(__m128i colors) { return _mm_slli_epi16(colors, 8) | _mm_srli_epi16(colors, 8); }
  static __m128i TwoColors(const uint8_t* from) { return Swap(_mm_cvtsi32_si128(LoadNative<int32_t>(from))); }
  static __m128i EightColors(const uint8_t* from) { return Swap(LoadVector(from)); }

  static void Store(uint8_t* at, LineOffsets lines, Block block) {
    _mm_storeu_si64(at + lines.fourth, _mm_srli_si128(block.top, 8));
    _mm_storeu_si64(at + lines.third, block.top);
    _mm_storeu_si64(at + lines.second, _mm_srli_si128(block.bottom, 8));
    _mm_storeu_si64(at, block.bottom);
  }
};

// Paints two lines by the low eight flags. `pairs` holds the left quadrant's colours and then the right's, in
// each of its halves.
__m128i PaintHalf(unsigned flags, __m128i pairs) {
  constexpr int kFirsts = _MM_SHUFFLE(2, 2, 0, 0), kSeconds = _MM_SHUFFLE(3, 3, 1, 1);
  const __m128i bits = _mm_setr_epi16(0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80);
  const __m128i set = _mm_cmpeq_epi16(Replicate(static_cast<uint16_t>(flags)) & bits, bits);
  const __m128i first = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, kFirsts), kFirsts);
  const __m128i second = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, kSeconds), kSeconds);
  return (first & set) | _mm_andnot_si128(set, second);
}

// False when the colours are not all there.
template <class Pixels>
bool ReadBlock(uint16_t code, ByteReader& in, Block& block) {
  if (Pixels::IsFill(code)) {
    block.bottom = block.top = Replicate(Pixels::FillPixel(code));
    return true;
  }
  const uint8_t* const colors = in.Position();
  if (!in.Skip(2 * Pixels::kBytes)) return false;
  Block pairs;
  if (Pixels::HasEightColors(code, colors)) {
    if (!in.Skip(6 * Pixels::kBytes)) return false;
    const __m128i all = Pixels::EightColors(colors);
    pairs = {_mm_unpacklo_epi64(all, all), _mm_unpackhi_epi64(all, all)};
  } else {
    pairs.bottom = pairs.top = _mm_shuffle_epi32(Pixels::TwoColors(colors), 0);
  }
  block = {PaintHalf(code, pairs.bottom), PaintHalf(code >> 8, pairs.top)};
  return true;
}

// A frame may stop after one block more than the picture's area makes. Only a picture with started blocks
// has more than that.
ResultCode DataEndAfter(int blocks, const PictureRows& rows) {
  return blocks > rows.width * rows.height / (kBlockSide * kBlockSide) ? ResultOK : ErrBadCompressedData;
}

template <class Pixels>
ResultCode DecodeBlocks(const PictureRows rows, ByteSpan frame) {
  const int columns = BlocksOf(rows.width);
  ByteReader in(frame);
  int column = 0;  // A skip may carry it over several block rows.
  for (int row = 0; row < BlocksOf(rows.height); ++row, column -= columns) {
    const int bottom_line = rows.height - 1 - row * kBlockSide;
    const LineOffsets lines = OffsetsAbove(bottom_line, rows.row_bytes);
    uint8_t* const line = rows.Row(bottom_line);
    while (column < columns) {
      if (!in.Has(sizeof(uint16_t))) return DataEndAfter(row * columns + column, rows);
      const uint16_t code = in.Little16();
      if (IsSkip(code)) {
        column += code & kSkipCountMask;
        continue;
      }
      Block block;
      if (!ReadBlock<Pixels>(code, in, block)) return DataEndAfter(row * columns + column, rows);
      Pixels::Store(line + column++ * kBlockSide * Pixels::kBytes, lines, block);
    }
  }
  return ResultOK;
}

}  // namespace

ResultCode MSVideo1Decode8(const PictureRows& rows, ByteSpan frame) {
  return DecodeBlocks<Indexes>(rows, frame);
}

ResultCode MSVideo1Decode16(const PictureRows& rows, ByteSpan frame) {
  return DecodeBlocks<Colors555>(rows, frame);
}

}  // namespace ferrolink::msvideo1
