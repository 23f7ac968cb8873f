/*
 * Writes random line codes and records in the same step the units they stand for, so that codes
 * and expected result come from the same choices. One writer collects the lines in order; the data
 * close with an end marker and can then be wrapped in a chunk header.
 */
#include "tests/support/animation_frames.h"

#include <algorithm>

namespace ferrolink::test {
namespace {

// Mostly short, sometimes as long as a code allows.
int RandomCount(Random& random, int most) {
  return random.Below(4) == 0 ? most : random.Between(1, std::min(most, 20));
}

// The first byte is an alpha at 32 bits, whose extremes are cases of their own.
Bytes RandomUnit(Random& random, int size) {
  Bytes unit = random.Noise(size);
  if (random.Below(4) == 0) unit[0] = random.Below(2) ? 0 : 255;
  return unit;
}

void AddLine(Random& random, bool word_codes, int unit_size, std::vector<Bytes>& units, ByteWriter& out) {
  const int count = static_cast<int>(units.size());
  for (int x = 0, codes = 0; codes == 0 || (x < count && random.Below(40) != 0); ++codes) {
    // The top bit of a word code's skip byte marks a new line, which leaves 127; a byte code
    // stores the skip plus one, which leaves 254.
    const int skip =
        random.Below(3) == 0 ? RandomCount(random, std::min(count - x, word_codes ? 127 : 254)) : 0;
    x += skip;
    if (word_codes) {
      out.Byte((codes == 0 ? 0x80 : 0) | skip);
    } else if (codes == 0 || skip > 0) {
      (codes == 0 ? out : out.Byte(0)).Byte(skip + 1);
    }
    // The skip byte of a word code is already written here, so a code must follow it.
    if (x == count) {
      if (word_codes) out.Byte(0xFF);
      break;
    }
    const bool run = count - x >= 2 && random.Below(2) == 0;
    // A run of one would be written as -1, the same byte as the end code 0xFF.
    const int length = std::max(run ? 2 : 1, RandomCount(random, std::min(count - x, run ? 128 : 127)));
    out.Byte(run ? -length : length);
    for (int i = 0; i < length; ++i, ++x) {
      units[x] = run && i > 0 ? units[x - 1] : RandomUnit(random, unit_size);
      if (!run || i == 0) out.Add(units[x]);
    }
  }
  if (!word_codes) out.Byte(0xFF);
}

}  // namespace

Bytes AnimationChunk(const Bytes& line_data) {
  return ByteWriter().Big32(6 + line_data.size()).Big16(0).Add(line_data);
}

Bytes AnimationChunk(int first_line, int line_count, const Bytes& line_data) {
  ByteWriter chunk;
  chunk.Big32(14 + line_data.size()).Big16(8).Big16(first_line).Big16(0).Big16(line_count).Big16(0);
  return chunk.Add(line_data);
}

AnimationLines RandomAnimationLines(Random& random, int depth, int width, int lines) {
  const int unit_size = depth == 1 || depth == 16 ? 2 : depth == 24 ? 3 : 4;
  // A unit can hold several pixels: 10 pixels at depth 8 are 80 bits, so 3 units of 32.
  const int units_per_line = DivideRoundingUp(width * depth, unit_size * 8);
  AnimationLines result = {.units = std::vector(lines, std::vector<Bytes>(units_per_line))};
  ByteWriter out;
  for (std::vector<Bytes>& line : result.units) AddLine(random, depth == 1, unit_size, line, out);
  // A zero byte cannot be taken for a line, whose first byte is its skip plus one.
  result.data = depth == 1 ? out.Big16(0x8000) : out.Byte(0);
  return result;
}

}  // namespace ferrolink::test
