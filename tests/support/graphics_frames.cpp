/*
 * Makes random block-coded frames together with a record of what each block means, and draws that
 * record as the expected picture. A BlockMaker fills one row after another, appending to the coded
 * data as it appends to the row. Its colour sets carry over from row to row, because later ops may
 * refer to sets sent earlier in the frame, so each frame needs a maker of its own.
 */
#include "tests/support/graphics_frames.h"

#include <algorithm>

namespace ferrolink::test {
namespace {

class BlockMaker {
 public:
  explicit BlockMaker(Random& random) : random_(random) {}

  std::vector<GraphicsBlock> MakeRow(int blocks) {
    row_.clear();
    while (const int left = blocks - static_cast<int>(row_.size())) {
      const int opcode = random_.Below(16);
      // A count normally has 4 bits, thus at most 16; the odd ops below 8 spend a whole byte on it
      // and may go to 40.
      const int longest = random_.Below(16) > 0 ? 8 : opcode < 8 && opcode % 2 == 1 ? 40 : 16;
      const int count = random_.Between(1, std::min(longest, left));
      opcode < 8    ? AddPlainOp(opcode, count)
      : opcode < 14 ? AddSetOp(opcode, count)
                    : AddLiteralOp(opcode, count);
    }
    return row_;
  }

  ByteWriter data;

 private:
  void AddPlainOp(int opcode, int blocks) {
    // Opcodes 0 and 1 skip, 2 and 3 copy the block before, 4 and 5 repeat the last pair, 6 and 7
    // fill with one colour. For pairs the count is halved, since each covers two blocks.
    const int distance = opcode / 2 % 3;
    const int count = distance == 2 ? blocks / 2 : blocks;
    if (count == 0 || static_cast<int>(row_.size()) < distance) return;
    opcode % 2 == 0 ? data.Byte(opcode << 4 | (count - 1)) : data.Byte(opcode << 4).Byte(count - 1);
    GraphicsBlock block = {.colors = opcode >= 6, .distance = distance};
    if (block.colors == 1) {
      block.indexes.fill(random_.Below(256));
      data.Byte(block.indexes[0]);
    }
    row_.insert(row_.end(), distance == 2 ? 2 * count : count, block);
  }

  void AddSetOp(int opcode, int count) {
    const int bits = opcode / 2 - 3;
    const Bytes set = AddSet(opcode, count, sets_[bits - 1], 1 << bits);
    for (; count > 0; --count) {
      GraphicsBlock block = {.colors = 1 << bits};
      uint64_t numbers = 0;
      for (uint8_t& index : block.indexes) {
        const int number = random_.Below(block.colors);
        index = set[number];
        numbers = numbers << bits | number;
      }
      if (bits == 1) data.Big16(numbers);
      if (bits == 2) data.Big32(numbers);
      // The 48 bits go into three words: each has 12 bits for one line of pixels, and the last
      // line's 12 bits are split among the low 4 bits of all three.
      for (int y = 0; bits == 3 && y < 3; ++y) {
        data.Big16((numbers >> (36 - 12 * y) & 0xFFF) << 4 | (numbers >> (8 - 4 * y) & 15));
      }
      row_.push_back(block);
    }
  }

  // `sets` are all that the frame has had inline; the cache holds the last 256.
  Bytes AddSet(int opcode, int count, std::vector<Bytes>& sets, int colors) {
    const int known = static_cast<int>(sets.size());
    if (opcode % 2 == 1 && known > 0) {
      // With 300 sets known the choice is among 44 to 299, and set 299 has cache place 299 % 256 =
      // 43.
      const int which = random_.Between(std::max(known - 256, 0), known - 1);
      data.Byte(opcode << 4 | (count - 1)).Byte(which % 256);
      return sets[which];
    }
    // Halving drops the lowest bit, so an odd opcode with no set to refer to becomes the even,
    // inline form.
    data.Byte(opcode / 2 << 5 | (count - 1)).Add(sets.emplace_back(random_.Noise(colors)));
    return sets.back();
  }

  void AddLiteralOp(int opcode, int count) {
    data.Byte(opcode << 4 | (count - 1));
    for (; count > 0; --count) {
      GraphicsBlock& block = row_.emplace_back(GraphicsBlock{.colors = 16});
      std::ranges::copy(random_.Noise(16), block.indexes.begin());
      data.Add(block.indexes);
    }
  }

  Random& random_;
  std::vector<GraphicsBlock> row_;
  std::vector<Bytes> sets_[3];
};

}  // namespace

Bytes GraphicsFrame(const Bytes& block_data, uint8_t flags) {
  return ByteWriter().Big32(uint32_t{flags} << 24 | (4 + block_data.size())).Add(block_data);
}

void GraphicsBlocks::Apply(uint8_t* picture, int stride) const {
  for (size_t y = 0; y < 4 * rows.size(); ++y, picture += stride) {
    for (int x = 0; x < 4 * std::ssize(rows[y / 4]); ++x) {
      const GraphicsBlock& block = rows[y / 4][x / 4];
      // Pixels to the left on this line are already drawn, so chains of copies resolve; a distance
      // of 0 leaves the pixel as it was.
      picture[x] = block.colors ? block.indexes[y % 4 * 4 + x % 4] : picture[x - 4 * block.distance];
    }
  }
}

GraphicsBlocks RandomGraphicsBlocks(Random& random, int blocks_per_row, int rows) {
  BlockMaker maker(random);
  GraphicsBlocks blocks;
  for (int y = 0; y < rows; ++y) blocks.rows.push_back(maker.MakeRow(blocks_per_row));
  blocks.data = maker.data;
  return blocks;
}

uint8_t DitheredGradientIndex(int x, int y, int width, int height) {
  constexpr int kThresholds[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The matrix is shifted for each channel and varies over four blocks, so that few blocks repeat.
  const auto level = [&](int position, int range, int shift) {
    // The sum is at most 319 + 60 + 3 = 382, and 382 / 64 = 5, so levels stay within 0 to 5 and
    // the index within 0 to 215.
    return (position * 5 * 64 / range + 4 * kThresholds[(y + shift) % 4][x % 4] + (x / 4 + 2 * (y / 4)) % 4) /
           64;
  };
  const int span = width + height;
  return static_cast<uint8_t>(36 * level(x, width, 0) + 6 * level(y, height, 1) +
                              level(span - 1 - x - y, span, 2));
}

}  // namespace ferrolink::test
