// Input: depth, compression, options, width, height, four masks, and the frame.
#include "frame/byte_reader.h"
#include "fuzz/harness.h"
#include "tests/support/bmp_data.h"

using namespace ferrolink;

namespace {

// Draws raw bitmap data under a description made from the input's depth, compression, row order
// and masks, and checks that the canvas's surroundings stay intact. The header fields are taken as
// they come, so depth and compression can contradict each other, while FuzzSeeds supplies pairs
// that fit together.
enum Options : uint8_t { kTopDown = 1, kInPieces = 2, kUnstated = 4, kOddPlace = 8 };

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  ByteReader in(input);
  const int depth = in.Byte(), compression = in.Byte(), options = in.Byte();
  const int width = in.Byte() + 1, height = in.Byte() % 16 + 1;
  test::BMPForm form = {
      depth, compression, {{in.Big32(), in.Big32(), in.Big32(), in.Big32()}}, !(options & kTopDown)};
  // Leaves the compression out of the description altogether, which differs from stating 0.
  if (options & kUnstated) form.compression.reset();

  const bool indexed = depth == 1 || depth == 4 || depth == 8;
  const host::Colors colors(indexed ? 2 : 0, {0xFFFF, 0xFFFF, 0xFFFF});
  // Depths 1, 4, 8 and 16 are drawn at their own depth; everything else, 24 included, goes to a
  // canvas of 32.
  const test::Canvas canvas(indexed || depth == 16 ? depth : 32, width, height, colors,
                            options & kOddPlace ? 3 : 8);
  canvas.Begin(test::DescribeBMP(form, width, height, colors).get(), {.piece_bytes = options & kInPieces})
      .Draw(in.Rest());
  if (!canvas.SurroundIsIntact()) std::abort();
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  test::Random random;
  std::vector<test::Bytes> seeds;
  const auto add = [&](uint8_t depth, uint8_t compression, const test::Bytes& frame) {
    for (const uint8_t options : {uint8_t{0}, uint8_t{kInPieces | kTopDown}}) {
      test::ByteWriter out;
      // The bytes 20 and 4 become 21 by 5 pixels in FuzzOne, and the masks describe 5-6-5 pixels.
      out.Add({depth, compression, options, 20, 4}).Big32(0xF800).Big32(0x07E0).Big32(0x001F).Big32(0);
      seeds.push_back(out.Add(frame));
    }
  };
  // Depths 16 and 32 get compression 3, which uses the masks, and the others 0. The noise is 420
  // bytes, enough for 21 by 5 pixels of 32 bits.
  for (const int depth : {1, 4, 8, 16, 24, 32}) add(depth, depth % 16 ? 0 : 3, random.Noise(21 * 5 * 4));
  add(8, 1, test::RandomBMPRuns(random, 8, 21, 5, 9).data);
  add(4, 2, test::RandomBMPRuns(random, 4, 21, 5, 9).data);
  return seeds;
}
