// Whole blocks in vector registers. A cell is what one pixel of the picture becomes in one destination row:
// a pixel, or at double size two of them.
#pragma once

#include "codecs/graphics/format.h"
#include "frame/pixel_rows.h"

namespace ferrolink::graphics {

// Where a block lies in the destination.
struct Place {
  uint8_t* first;
  ptrdiff_t row_bytes;

  uint8_t* Row(int y) const { return first + y * row_bytes; }
};

// The sixteen cells of a block, row after row.
template <class Cell>
struct Block {
  static constexpr size_t kRowBytes = kBlockSide * sizeof(Cell);

  __m128i vectors[sizeof(Cell)];

  template <int kScale>
  [[gnu::always_inline]] void Store(Place place) const {
    for (int y = 0; y < kBlockSide * kScale; ++y) {
      std::memcpy(place.Row(y), reinterpret_cast<const uint8_t*>(vectors) + y / kScale * kRowBytes,
                  kRowBytes);
    }
  }
};

// Copies the `kBytes` left of the place to it, `count` times side by side, on each of `kRows` rows.
template <size_t kBytes, int kRows>
[[gnu::always_inline]] inline void RepeatLeft(Place place, int count) {
  if constexpr (kBytes > 0) {
    uint8_t rows[kRows][kBytes];
    for (int y = 0; y < kRows; ++y) std::memcpy(rows[y], place.Row(y) - kBytes, kBytes);
    for (; count > 0; --count, place.first += kBytes) {
      for (int y = 0; y < kRows; ++y) std::memcpy(place.Row(y), rows[y], kBytes);
    }
  }
}

// Stretches a mask of one byte for each pixel over cells.
template <class Cell>
[[gnu::always_inline]] inline Block<Cell> StretchMask(__m128i bytes) {
  Block<Cell> mask = {{bytes}};
  for (int width = 1; width < int{sizeof(Cell)}; width *= 2) {
    for (int i = width - 1; i >= 0; --i) {
      const __m128i narrow = mask.vectors[i];
      mask.vectors[2 * i] = _mm_unpacklo_epi8(narrow, narrow);
      mask.vectors[2 * i + 1] = _mm_unpackhi_epi8(narrow, narrow);
    }
  }
  return mask;
}

// A set of colours, ready to turn colour numbers into blocks. Each bit of the numbers makes a mask that
// chooses between two halves of the set, so all the cells of a vector are looked up at once.
template <class Cell, int kColors>
class ColorSet {
 public:
  template <class MakeCell>
  [[gnu::always_inline]] ColorSet(const uint32_t* colors, MakeCell make_cell) {
    for (int i = 0; i < kColors; ++i) cells_[i] = Replicate<Cell>(make_cell(colors[i]));
  }

  [[gnu::always_inline]] Block<Cell> Expand(const uint8_t* data) const {
    const auto [r0, r1, r2, r3] = Numbers::Load(data).rows;
    const __m128i upper = SpreadRows(r0, r1), lower = SpreadRows(r2, r3);
    Block<Cell> masks[kBits];
    for (int bit = 0; bit < kBits; ++bit) {
      masks[bit] = StretchMask<Cell>(_mm_packs_epi16(TestBit(upper, bit), TestBit(lower, bit)));
    }
    Block<Cell> block;
    for (size_t i = 0; i < sizeof(Cell); ++i) block.vectors[i] = Choose<kBits>(cells_, masks, i);
    return block;
  }

 private:
  using Numbers = ColorNumbers<kColors>;
  static constexpr int kBits = Numbers::kBits;

  // Two rows as eight 16-bit lanes, in which every pixel has its whole row.
  static __m128i SpreadRows(uint32_t first, uint32_t second) {
    const __m128i rows = _mm_cvtsi32_si128(static_cast<int>(first | second << 16));
    const __m128i twice = _mm_unpacklo_epi16(rows, rows);
    return _mm_unpacklo_epi32(twice, twice);
  }

  static __m128i TestBit(__m128i rows, int bit) {
    const auto of_column = [bit](int x) {
      return uint64_t{1} << ((kBlockSide - 1 - x) * kBits + bit) << 16 * x;
    };
    const __m128i bits = Replicate(of_column(0) | of_column(1) | of_column(2) | of_column(3));
    return _mm_cmpeq_epi16(_mm_and_si128(rows, bits), bits);
  }

  // Among the cells that the lowest `kBitsLeft` bits tell apart.
  template <int kBitsLeft>
  [[gnu::always_inline]] static __m128i Choose(const __m128i* cells, const Block<Cell>* masks, size_t i) {
    if constexpr (kBitsLeft == 0) {
      return *cells;
    } else {
      const __m128i clear = Choose<kBitsLeft - 1>(cells, masks, i);
      const __m128i set = Choose<kBitsLeft - 1>(cells + (1 << (kBitsLeft - 1)), masks, i);
      return _mm_xor_si128(clear, _mm_and_si128(_mm_xor_si128(clear, set), masks[kBitsLeft - 1].vectors[i]));
    }
  }

  __m128i cells_[kColors];
};

}  // namespace ferrolink::graphics
