// Graphics frames made without the compressor, and pictures for it.
#pragma once

#include <array>

#include "tests/support/bytes.h"

namespace ferrolink::test {

// A header in front of block data.
Bytes GraphicsFrame(const Bytes& block_data, uint8_t flags = 0x80);

struct GraphicsBlock {
  int colors;    // 1, 2, 4, 8 or 16; 0 for a block that is skipped or copied.
  int distance;  // To the block on the left that this one copies, or 0.
  std::array<uint8_t, 16> indexes;
};

// Block data with what they mean.
struct GraphicsBlocks {
  Bytes data;
  std::vector<std::vector<GraphicsBlock>> rows;

  // Draws the indexes into a picture of whole blocks, `stride` bytes to a line.
  void Apply(uint8_t* picture, int stride) const;
};

// Every kind of op is as likely as any other, and most cover one to eight blocks.
GraphicsBlocks RandomGraphicsBlocks(Random& random, int blocks_per_row, int rows);

// Red rises to the right, green downward and blue against both, in 6 x 6 x 6 colours with an ordered dither.
uint8_t DitheredGradientIndex(int x, int y, int width, int height);

}  // namespace ferrolink::test
