/*
 * Times the "smc " codec at 640 x 480 and 8 bits: decoding one frame of random blocks into an
 * indexed or a BGRA world, and encoding a dithered gradient. Frames, pictures and sequences are
 * made before the timed loops. The yardstick copies four bytes a pixel, or 1228800 in all, while
 * an indexed picture has only 307200.
 */
#include "bench/harness.h"
#include "host/imaging/compression.h"
#include "host/imaging/decompression.h"
#include "tests/support/graphics_frames.h"

namespace ferrolink::bench {
namespace {

constexpr int kWidth = 640, kHeight = 480;

host::UniqueDescription Description() { return host::NewDescription("smc "_tag, kWidth, kHeight, 8); }

template <PixelFormat kFormat>
void DecodeMixedBlocks(benchmark::State& state) {
  test::Random random;
  // The 160 x 120 blocks, each 4 x 4 pixels, cover the whole picture.
  const test::Bytes frame =
      test::GraphicsFrame(test::RandomGraphicsBlocks(random, kWidth / 4, kHeight / 4).data);
  const auto screen = host::World::Make(kFormat, kWidth, kHeight);
  host::DecompressionSequence sequence(Description().get(), *screen);
  for (auto _ : state) {
    if (sequence.Draw(frame)) return state.SkipWithError("cannot draw");
  }
}

void EncodeDitheredGradient(benchmark::State& state) {
  const auto picture = host::World::Make(kFormatIndexed8, kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture->Row(y)[x] = test::DitheredGradientIndex(x, y, kWidth, kHeight);
  }
  host::CompressionSequence sequence(Description().get(), {.temporal_quality = 0});
  for (auto _ : state) {
    // Every iteration asks for a key frame, since the picture never changes between them.
    if (sequence.Compress(picture->View(), host::FrameKind::kKey))
      return state.SkipWithError("cannot compress");
  }
}

const Case kCases[] = {
    {"graphics/decode-8", 6, DecodeMixedBlocks<kFormatIndexed8>, OneCopy},
    {"graphics/decode-bgra", 8, DecodeMixedBlocks<kFormatBGRA>, OneCopy},
    {"graphics/encode", 150, EncodeDitheredGradient, OneCopy},
};

}  // namespace
}  // namespace ferrolink::bench
