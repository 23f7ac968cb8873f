// The blocks of a VQ cell. A row of a block is one word, a sample to a byte, and each of a block's four codes
// gives one row or two.
#pragma once

#include "codecs/video/indeo3/cells.h"

namespace ferrolink::indeo3 {

template <class Word>
constexpr Word EveryByte(uint8_t value) {
  return ~Word{0} / 0xFF * value;
}

// Whatever the deltas, samples keep to seven bits.
template <class Word>
constexpr Word AddDeltas(Word samples, Word deltas) {
  return (samples + deltas) & EveryByte<Word>(kSampleMask);
}

// Of the rows above and below, for the rows that lie between two coded ones. One for each breadth.
template <class Word>
constexpr Word Indeo3AverageRows(Word a, Word b) {
  return (a + b) >> 1 & EveryByte<Word>(kSampleMask);
}

// Samples 0, 2... take the place of their right neighbours too.
constexpr uint64_t WidenSamples(uint64_t samples) { return (samples & 0x00FF00FF00FF00FF) * 0x101; }

// Four samples wide.
struct Narrow {
  using Word = uint32_t;

  static Word Quad(const Codebook& book, uint8_t code) { return book.deltas[code]; }
  static Word Dyads(const Codebook& book, uint8_t left, uint8_t right) {
    return static_cast<int16_t>(book.deltas[left]) + (Quad(book, right) << 16);
  }
};

// Eight samples wide, two to a delta.
struct Wide {
  using Word = uint64_t;

  static Word Join(int32_t left, int32_t right) { return left + (static_cast<Word>(right) << 32); }
  static Word Quad(const Codebook& book, uint8_t code) {
    return Join(book.wide_left[code], book.wide_right[code]);
  }
  static Word Dyads(const Codebook& book, uint8_t left, uint8_t right) {
    return Join(book.wide_left[left], book.wide_left[right]);
  }
};

template <class Breadth, int kRows>
struct BlockRows : Breadth {
  using Word = typename Breadth::Word;
  static constexpr int kRowsPerCode = kRows;
  static constexpr int kWidth = sizeof(Word);
  static constexpr int kHeight = kCodesPerBlock * kRowsPerCode;

  BlockRows(const CellSamples& cell, int x, int y)
      : first(cell.first + y * cell.pitch + x), pitch(cell.pitch) {}

  void Store(int row, Word samples) const { StoreNative(first + row * pitch, samples); }

  // The same samples in each of the rows.
  void Indeo3FillColumn(int first_row, int end_row, Word samples) const {
    for (int row = first_row; row < end_row; ++row) Store(row, samples);
  }

  // The rows of the column from those of `from`, which lie as far apart.
  void Indeo3CopyColumn(int first_row, int end_row, const uint8_t* from) const {
    for (int row = first_row; row < end_row; ++row) Store(row, LoadNative<Word>(from + row * pitch));
  }

  void Indeo3FillCell(uint8_t sample) const { Indeo3FillColumn(0, kHeight, EveryByte<Word>(sample)); }

  uint8_t* first;
  ptrdiff_t pitch;
};

// Each code is predicted from the last row before it. Of two rows it gives the second; the first lies
// between.
template <class Breadth, int kRows>
struct IntraBlock : BlockRows<Breadth, kRows> {
  using Word = typename Breadth::Word;
  static constexpr bool kIsInter = false;

  IntraBlock(const CellSamples& cell, int x, int y)
      : BlockRows<Breadth, kRows>(cell, x, y),
        above(LoadNative<Word>(this->first - cell.pitch)),
        below_border(cell.at_top && y == 0) {
    if constexpr (std::is_same_v<Breadth, Wide>) above = y == 0 ? WidenSamples(above) : above;
  }

  void Indeo3AddDeltaPair(int code, Word deltas) {
    const Word samples = AddDeltas(above, deltas);
    if (kRows == 2)
      this->Store(2 * code, code == 0 && below_border ? samples : Indeo3AverageRows(above, samples));
    this->Store(kRows * code + kRows - 1, samples);
    above = samples;
  }

  void Copy(int first_code, int end_code) const {
    this->Indeo3FillColumn(first_code * kRows, end_code * kRows, above);
  }

  Word above;
  bool below_border;
};

// Each row is predicted from the same row of the reference.
template <class Breadth, int kRows>
struct InterBlock : BlockRows<Breadth, kRows> {
  using Word = typename Breadth::Word;
  static constexpr bool kIsInter = true;

  InterBlock(const CellSamples& cell, int x, int y)
      : BlockRows<Breadth, kRows>(cell, x, y), reference(cell.reference + y * cell.pitch + x) {}

  Word Predictor(int row) const { return LoadNative<Word>(reference + row * this->pitch); }

  void Indeo3AddDeltaPair(int code, Word deltas) const {
    for (int row = code * kRows; row < (code + 1) * kRows; ++row)
      this->Store(row, AddDeltas(Predictor(row), deltas));
  }

  void Copy(int first_code, int end_code) const {
    this->Indeo3CopyColumn(first_code * kRows, end_code * kRows, reference);
  }

  const uint8_t* reference;
};

}  // namespace ferrolink::indeo3
