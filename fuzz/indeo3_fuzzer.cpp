// Input: width, height, a piece size, and frames, each after its 16-bit length. They go through the
// component, and through the frame decoder with the made-up tables.
#include <algorithm>

#include "codecs/video/indeo3/frame_decoder.h"
#include "fuzz/harness.h"
#include "tests/support/canvas.h"
#include "tests/support/indeo3.h"

using namespace ferrolink;
using namespace ferrolink::indeo3;

void FuzzOne(std::span<const uint8_t> input) {
  ByteReader in(input);
  // Width runs from 1 to 256, height from 1 to 40, and the piece size is a multiple of 16 up to
  // 4080, with 0 among them.
  const int width = in.Byte() + 1, height = in.Byte() % 40 + 1, piece_bytes = in.Byte() * 16;
  const test::Canvas canvas(kFormatYUVS, width, height);
  auto sequence = canvas.Begin(host::NewDescription("IV32"_tag, width, height, 24).get(),
                               {.may_draw_margin = true, .piece_bytes = piece_bytes});
  // The planes outlive the loop, so each directly decoded frame starts from what the earlier ones
  // left, as in the component's sequence.
  test::IndeoPlanes planes(width, height);
  for (int count = 0; count < 4 && !in.AtEnd(); ++count) {
    const size_t length = in.Little16();
    const ByteSpan taken = in.Take(std::min(length, in.Remaining()));
    const test::Bytes frame(taken.begin(), taken.end());
    sequence.Draw(frame);
    // The direct call skips the frame header, so a frame too short for both headers goes to the
    // component alone.
    if (frame.size() < sizeof(FrameHeader) + sizeof(BitstreamHeader)) continue;
    const PlaneSet* picture = nullptr;
    DecodeFrame(ByteSpan(frame).subspan(sizeof(FrameHeader)), &test::MadeUpIndeoTables(), planes.sets,
                picture);
  }
  // Both checks wait until the last frame. No sample in the planes may exceed kSampleMask, however
  // damaged the frames were. YUVS stores pixels in pairs, so an odd width may touch one pixel
  // beyond the picture: 5 % 2 allows 1, and 128 % 2 allows none.
  const bool seven_bits = std::ranges::max(planes.Memory()) <= kSampleMask;
  if (!seven_bits || !canvas.SurroundIsIntact(width % 2)) std::abort();
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  test::Random random;
  std::vector<test::Bytes> seeds;
  const test::Bytes copy = test::IndeoPlaneWriter().Tree({2, 2, 0}),
                    grey = test::IndeoFrame({copy, copy, copy});
  for (const int width : {128, 200}) {
    test::IndeoPlanes planes(width, 16);
    test::ByteWriter out;
    // These bytes undo the arithmetic in FuzzOne: 127 gives width 128, 15 gives 15 % 40 + 1 = 16,
    // the height of the planes above, and 0 is the piece size.
    out.Byte(width - 1).Byte(15).Byte(0).Little16(grey.size()).Add(grey);
    for (int number = 0; number < 2; ++number) {
      const test::Bytes frame = test::RandomIndeoFrame(random, number, planes);
      out.Little16(frame.size()).Add(frame);
    }
    seeds.push_back(out);
  }
  return seeds;
}
