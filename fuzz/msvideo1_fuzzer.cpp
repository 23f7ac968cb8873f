// Input: options, width, height, and the frame.
#include "frame/byte_reader.h"
#include "fuzz/harness.h"
#include "tests/support/msvideo1_frames.h"

using namespace ferrolink;

namespace {

enum Options : uint8_t { kSixteenBits = 1, kInPieces = 2, kMayDrawMargin = 4 };

}  // namespace

// The size is at most 64 by 32. The kInPieces bit serves directly as the piece size, so it is
// either 0 or 2 bytes.
void FuzzOne(std::span<const uint8_t> input) {
  ByteReader in(input);
  const int options = in.Byte(), width = in.Byte() % 64 + 1, height = in.Byte() % 32 + 1;
  const int depth = options & kSixteenBits ? 16 : 8;
  const bool margin = options & kMayDrawMargin;
  const test::Canvas canvas(depth, width, height);
  canvas
      .Begin(host::NewDescription("msvc"_tag, width, height, depth).get(),
             {.may_draw_margin = margin, .piece_bytes = options & kInPieces})
      .Draw(in.Rest());
  // With the margin allowed, drawing may run on to the next multiple of four pixels: for width 22,
  // -22 & 3 is 2. Without it, nothing outside the picture may change.
  if (!canvas.SurroundIsIntact(margin ? -width & 3 : 0)) std::abort();
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  test::Random random;
  std::vector<test::Bytes> seeds;
  // The eight values cover each combination of the three options. The bytes 21 and 12 are read
  // back as 22 by 13, and neither side is a multiple of four, so blocks cross the edges.
  for (uint8_t options = 0; options < 8; ++options) {
    test::PixelValues pixels(22 * 13);
    const test::Bytes frame =
        test::RandomVideo1Frame(random, options & kSixteenBits ? 16 : 8, 22, 13, pixels);
    seeds.push_back(test::ByteWriter().Add({options, 21, 12}).Add(frame));
  }
  return seeds;
}
