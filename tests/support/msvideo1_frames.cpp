/*
 * Each random block is written as codes and returned as 16 pixel values, which the frame loop
 * paints from the bottom row up. Skipped blocks leave the old pixels standing, so `pixels` must
 * already hold the previous frame.
 */
#include "tests/support/msvideo1_frames.h"

#include <algorithm>

namespace ferrolink::test {
namespace {

// The colours of a block's pixels, from the bottom left.
using BlockPixels = std::array<uint32_t, 16>;

BlockPixels CodeFill(Random& random, int depth, ByteWriter& out) {
  // Starts as a skip code so that the loop draws at least once; 0x8400 to 0x87FF would all read as
  // skips.
  uint32_t code = 0x8400;
  while (code >> 10 == 0x21) code = 0x8000 + random.Below(depth == 8 ? 0x1000 : 0x8000);
  out.Little16(code);
  BlockPixels block;
  block.fill(depth == 8 ? code % 256 : code);
  return block;
}

BlockPixels CodeColors(Random& random, int depth, int count, ByteWriter& out) {
  const uint32_t flags = depth == 8 && count == 8 ? random.Between(0x9000, 0xFFFF) : random.Below(0x8000);
  out.Little16(flags);
  uint32_t colors[8];
  for (int i = 0; i < count; ++i) {
    colors[i] = random.Below(1 << depth);
    // At 16 bits the first colour's top bit tells eight colours from two.
    if (depth == 16 && i == 0) colors[0] = colors[0] % 0x8000 + (count == 8 ? 0x8000 : 0);
    depth == 8 ? out.Byte(colors[i]) : out.Little16(colors[i]);
  }
  BlockPixels block;
  for (int i = 0; i < 16; ++i) {
    // Pixel 6 lies in quadrant 1, pixel 13 in quadrant 2.
    const int quadrant = count == 8 ? i / 8 * 2 + i % 4 / 2 : 0;
    block[i] = colors[2 * quadrant + (flags >> i & 1 ? 0 : 1)];
  }
  return block;
}

}  // namespace

Bytes RandomVideo1Frame(Random& random, int depth, int width, int height, PixelValues& pixels) {
  const int columns = (width + 3) / 4, blocks = columns * ((height + 3) / 4);
  ByteWriter out;
  for (int n = 0; n < blocks;) {
    const int kind = random.Below(16);
    if (kind == 0) {
      const int count = random.Below(std::min(6, blocks - n) + 1);
      out.Little16(0x8400 + count);
      n += count;
      continue;
    }
    const BlockPixels block =
        kind < 5 ? CodeFill(random, depth, out) : CodeColors(random, depth, kind < 12 ? 2 : 8, out);
    for (int i = 0; i < 16; ++i) {
      const int x = n % columns * 4 + i % 4, y = height - 1 - n / columns * 4 - i / 4;
      // Sizes that are no multiple of 4 cut the edge blocks.
      if (x < width && y >= 0) pixels[y * width + x] = block[i];
    }
    ++n;
  }
  return out;
}

}  // namespace ferrolink::test
