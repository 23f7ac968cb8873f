/*
 * Times the "rle " codec in both directions at 640 x 480 against one memcpy of a 32-bit picture.
 * Decode and Encode are factories: each returns a closure that builds its picture and sequences
 * ahead of the timed loop, so that only drawing or compressing is measured. The decode cases feed
 * the decompressor with what the compressor has just produced, and an error inside a loop ends the
 * case.
 */
#include "bench/harness.h"
#include "host/imaging/compression.h"
#include "host/imaging/decompression.h"
#include "tests/support/bytes.h"

namespace ferrolink::bench {
namespace {

constexpr int kWidth = 640, kHeight = 480;

using Paint = host::UniqueWorld (*)();

host::UniqueWorld Noise() {
  auto picture = host::World::Make(kFormatARGB, kWidth, kHeight);
  std::ranges::copy(test::Random().Noise(picture->Bytes().size()), picture->Bytes().begin());
  return picture;
}

host::UniqueWorld Runs() {
  auto picture = host::World::Make(kFormatARGB, kWidth, kHeight);
  test::Random random;
  uint32_t color = 0;
  // left starts at 0, so the first pixel already picks a length and a colour. After a pick of 20,
  // twenty pixels are stored before left is 0 again. Runs take no account of row ends and carry on
  // into the next row.
  for (int i = 0, left = 0; i < kWidth * kHeight; ++i, --left) {
    if (left == 0) {
      left = random.Between(20, 128);
      color = random.Next();
    }
    StoreNative(&picture->Bytes()[i * sizeof color], color);
  }
  return picture;
}

host::UniqueDescription Description(int depth) {
  return host::NewDescription("rle "_tag, kWidth, kHeight, depth);
}

Function Decode(Paint paint, int depth, PixelFormat format) {
  return [=](benchmark::State& state) {
    host::CompressionSequence compressor(Description(depth).get());
    if (compressor.Compress(paint()->View(), host::FrameKind::kKey))
      return state.SkipWithError("cannot compress");
    const auto world = host::World::Make(format, kWidth, kHeight);
    host::DecompressionSequence sequence(compressor.Description(), *world);
    for (auto _ : state) {
      if (sequence.Draw(compressor.Frame())) return state.SkipWithError("cannot draw");
    }
  };
}

Function Encode(host::FrameKind kind, CodecQuality temporal_quality) {
  return [=](benchmark::State& state) {
    const auto picture = Noise();
    host::CompressionSequence sequence(Description(32).get(), {.temporal_quality = temporal_quality});
    // Gives later difference frames a picture to be compared with. The loop passes the same
    // picture again, so in the unchanged case no pixel differs.
    sequence.Compress(picture->View(), host::FrameKind::kKey);
    for (auto _ : state) {
      if (sequence.Compress(picture->View(), kind)) return state.SkipWithError("cannot compress");
    }
  };
}

const Case kCases[] = {
    {"animation/decode-noise-32", 1.5, Decode(Noise, 32, kFormatARGB), OneCopy},
    {"animation/decode-noise-32-bgra", 2.5, Decode(Noise, 32, kFormatBGRA), OneCopy},
    {"animation/decode-noise-24-bgra", 4, Decode(Noise, 24, kFormatBGRA), OneCopy},
    {"animation/decode-runs-32", 1.5, Decode(Runs, 32, kFormatARGB), OneCopy},
    {"animation/encode-noise-32", 8, Encode(host::FrameKind::kKey, 0), OneCopy},
    {"animation/encode-unchanged-32", 2.5, Encode(host::FrameKind::kDifference, kQualityLossless), OneCopy},
};

}  // namespace
}  // namespace ferrolink::bench
