// The BMP, raw, Video 1 and Indeo decompressors.
#include "bench/harness.h"
#include "codecs/video/indeo3/frame_decoder.h"
#include "codecs/video/indeo3/output.h"
#include "tests/support/blit_sources.h"
#include "tests/support/bmp_data.h"
#include "tests/support/indeo3.h"
#include "tests/support/msvideo1_frames.h"

namespace ferrolink::bench {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// Coded frames take turns, so that the processor cannot learn the branches of one.
constexpr int kFrames = 8;

// One generator runs on through all the frames, so they differ from one another. code also
// receives the frame's number, from 0 to 7, for coders whose frames depend on their place in the
// sequence.
template <class Code>
std::vector<test::Bytes> CodeFrames(Code code) {
  test::Random random;
  std::vector<test::Bytes> frames;
  for (int number = 0; number < kFrames; ++number) frames.push_back(code(random, number));
  return frames;
}

// The world and the sequence are made once, outside the timing. The frames are drawn in order and
// start over at the end; a list of one repeats that frame.
void Draw(benchmark::State& state, const host::UniqueDescription& description, PixelFormat format,
          const std::vector<test::Bytes>& frames) {
  const auto world = host::World::Make(format, kWidth, kHeight);
  host::DecompressionSequence sequence(description.get(), *world);
  size_t number = 0;
  for (auto _ : state) {
    if (sequence.Draw(frames[number++ % frames.size()]))
      return state.SkipWithError("a frame does not decode");
  }
}

void DecodeBMP24(benchmark::State& state) {
  // Static, because the function is called again for every round and the noise need be made only
  // once. A row takes 640 x 3 = 1920 bytes, already a multiple of four, so the rows need no
  // padding.
  static const std::vector<test::Bytes> frames = {test::Random().Noise(kWidth * kHeight * 3)};
  Draw(state, test::DescribeBMP({24, 0}, kWidth, kHeight), kFormatARGB, frames);
}

// As many runs as literals, of 1 to 64 pixels.
void DecodeBMPRuns(benchmark::State& state) {
  static const auto frames = CodeFrames(
      [](test::Random& random, int) { return test::RandomBMPRuns(random, 8, kWidth, kHeight, 64).data; });
  Draw(state, test::DescribeBMP({8, 1}, kWidth, kHeight), kFormatIndexed8, frames);
}

// Source and destination have the same format and size, which is why the target is close to that
// of a plain copy.
void Blit32(benchmark::State& state) {
  static const std::vector<test::Bytes> frames = {test::Random().Noise(kWidth * kHeight * 4)};
  Draw(state, test::DescribeBlit(kFormatARGB, kWidth, kHeight), kFormatARGB, frames);
}

void DecodeVideo1(benchmark::State& state) {
  static const auto frames = CodeFrames([](test::Random& random, int) {
    // The generator takes this as an argument; only the coded frame is kept.
    test::PixelValues pixels(kWidth * kHeight);
    return test::RandomVideo1Frame(random, 16, kWidth, kHeight, pixels);
  });
  Draw(state, host::NewDescription("msvc"_tag, kWidth, kHeight, 16), kFormatB555, frames);
}

// The library has no tables, so this links the decoder and its output and gives them the made-up ones.
void DecodeIndeo(benchmark::State& state) {
  constexpr int kIndeoWidth = 320, kIndeoHeight = 240;
  // Comes before frames, whose initialiser passes it to the generator. The same planes then serve
  // as the decoder's working pictures in every round.
  static test::IndeoPlanes planes(kIndeoWidth, kIndeoHeight);
  static const auto frames = CodeFrames(
      [](test::Random& random, int number) { return test::RandomIndeoFrame(random, number, planes); });
  test::Bytes pixels(2 * kIndeoWidth * kIndeoHeight);
  size_t number = 0;
  for (auto _ : state) {
    // DecodeFrame is given the data that follow the frame header, so the header is cut off here.
    const ByteSpan bitstream = ByteSpan(frames[number++ % kFrames]).subspan(sizeof(indeo3::FrameHeader));
    // Filled in by DecodeFrame, and dereferenced only once that has succeeded.
    const indeo3::PlaneSet* picture = nullptr;
    if (indeo3::DecodeFrame(bitstream, &test::MadeUpIndeoTables(), planes.sets, picture))
      return state.SkipWithError("a frame does not decode");
    // Output is part of the measured time. YUVS takes two bytes a pixel, so a row is 640 bytes and
    // the buffer 153600.
    indeo3::DrawPlanes(*picture, {pixels.data(), 2 * kIndeoWidth, kIndeoWidth, kIndeoHeight}, kFormatYUVS);
  }
}

const Case kBMP24("bmp/decode-24", 4, DecodeBMP24, OneCopy);
const Case kBMPRuns("bmp/decode-rle8", 4, DecodeBMPRuns, OneCopy);
const Case kBlit("blit/copy-32", 1.2, Blit32, OneCopy);
const Case kVideo1("msvideo1/decode-16", 8, DecodeVideo1, OneCopy);
// The yardstick copies a 640 x 480 picture, with four times the pixels of the 320 x 240 one
// decoded here, so this target does not compare pixel for pixel with those above.
const Case kIndeo("indeo3/decode", 12, DecodeIndeo, OneCopy);

}  // namespace
}  // namespace ferrolink::bench
