// Draws, probes and measures a frame, and codes what was drawn again. An input is six bytes that choose the
// picture and the way of drawing, then the frame.
#include <cstdlib>

#include "fuzz/harness.h"
#include "host/imaging/compression.h"
#include "host/imaging/decompression.h"
#include "tests/support/animation_frames.h"
#include "tests/support/host.h"

using namespace ferrolink;

namespace {

// Turns the first bytes of an input into a picture size, a depth, a destination and a way of
// drawing, and treats the rest as one frame for the codec. FuzzOne draws that frame, Query probes
// and measures the same bytes, and CodeAgain, if its bit is set, plays compressor and decompressor
// against each other. Errors from drawing the input's frame are ignored. An abort comes from a
// measured size beyond the input or from a picture that does not survive recoding.
constexpr FourCharTag kCodec = "rle "_tag;
constexpr int kDepths[] = {1, 2, 4, 8, 16, 24, 32, 40};
constexpr PixelFormat kFormats[] = {8,  16,          kFormatL555, kFormatL565,
                                    32, kFormatBGRA, kFormatABGR, kFormatRGBA};
constexpr TransferMode kModes[] = {kModeCopy, kModeDitherFlag, kModeStraightAlpha, kModePremulWhiteAlpha};

enum Way : uint8_t { kDoubled = 1, kMasked = 2, kInBands = 4, kInPieces = 8, kMarked = 16, kCodedAgain = 32 };

// Loaded straight from the input's bytes, so the order of the fields is the input's layout.
// FuzzSeeds writes the same order by hand and has to change with it.
struct Choices {
  uint8_t width, height, depth, format, mode, ways;
};

host::DecompressionOptions OptionsOf(const Choices& choices, Rect16 bounds) {
  host::DecompressionOptions options = {.mode = kModes[choices.mode % std::size(kModes)]};
  if (choices.ways & kDoubled) options.matrix.a = options.matrix.d = 2 * kFixedOne;
  // Keeps three pixels of every five and shifts the pattern one pixel left every second row: rows
  // 0 and 1 keep x = 0, 1, 2, while rows 2 and 3 keep 0, 1 and then 4.
  if (choices.ways & kMasked) options.mask.emplace(bounds, [](int x, int y) { return (x + y / 2) % 5 < 3; });
  options.wants_changed_pixels = choices.ways & kMarked;
  options.band_height = choices.ways & kInBands ? 2 : 0;
  options.piece_bytes = choices.ways & kInPieces ? 256 : 0;
  return options;
}

void Query(ImageDescHandle description, std::span<const uint8_t> frame, Point16 point) {
  const auto codec = test::Open(kImageDecompressorType, kCodec);
  const auto bytes = static_cast<int32_t>(frame.size());
  uint8_t hit = 0;
  int32_t size = 0;
  host::Call(codec.get(), ImageCodecCalls::kProbePoint, description, frame.data(), bytes, point, &hit);
  host::Call(codec.get(), ImageCodecCalls::kMeasureCompressedImage, description, frame.data(), bytes, nullptr,
             &size);
  // The size starts at 0, so a call that fails without setting it passes here.
  if (size > bytes) std::abort();
}

// Codes black and then the frame's picture, and insists on getting that picture back.
void CodeAgain(ImageDescHandle description, std::span<const uint8_t> frame, int depth, Rect16 bounds) {
  const auto picture = host::World::Make(depth == 24 ? 32 : depth, bounds);
  const auto shown = host::World::Make(picture->Format(), bounds);
  // Both sequences live through all three passes, because a difference frame builds on the one
  // before it.
  host::CompressionSequence compressor(description);
  host::DecompressionSequence decompressor(description, *shown);
  for (const host::FrameKind kind :
       {host::FrameKind::kKey, host::FrameKind::kDifference, host::FrameKind::kKey}) {
    if (compressor.Compress(picture->View(), kind) || decompressor.Draw(compressor.Frame())) std::abort();
    if (shown->ToRGB() != picture->ToRGB()) std::abort();
    // Changes the picture only after the comparison, so the first pass codes the untouched world
    // and the difference pass codes the step from it to the drawn frame.
    host::DecompressionSequence(description, *picture).Draw(frame);
  }
}

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  if (input.size() <= sizeof(Choices)) return;
  const auto choices = LoadNative<Choices>(input.data());
  const auto frame = input.subspan(sizeof choices);
  const Rect16 picture = Rect16::OfSize(choices.width + 1, choices.height % 8 + 1);
  const int depth = kDepths[choices.depth % std::size(kDepths)];
  const auto description = host::NewDescription(kCodec, picture.right, picture.bottom, depth);

  const int scale = choices.ways & kDoubled ? 2 : 1;
  // Depths below 8 are drawn into a world of their own depth; the others may meet any of the
  // listed formats.
  const auto world = host::World::Make(depth < 8 ? depth : kFormats[choices.format % std::size(kFormats)],
                                       picture.right * scale, picture.bottom * scale);
  host::DecompressionSequence(description.get(), *world, OptionsOf(choices, world->Bounds())).Draw(frame);
  // The coordinates reach 7 and 255, the last row and column of the largest picture, so the point
  // can lie outside a smaller one.
  Query(description.get(), frame, {static_cast<int16_t>(choices.mode / 32), choices.format});
  if (choices.ways & kCodedAgain) CodeAgain(description.get(), frame, depth, picture);
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<test::Bytes> seeds;
  test::Random random;
  for (int i = 0; i < 160; ++i) {
    const int width = random.Between(1, 70);
    const int depth = i % std::size(kDepths);
    const auto chunk = [&](int bits) {
      return test::AnimationChunk(1, 3, test::RandomAnimationLines(random, bits, width, 3).data);
    };
    test::ByteWriter seed;
    // FuzzOne adds one to the width byte and turns the height byte 4 into 4 % 8 + 1 = 5 rows.
    seed.Byte(width - 1).Byte(4).Byte(depth).Add(random.Noise(3));
    if (i % 7 == 0) {
      const test::Bytes map = chunk(8);
      // The size counts its own four bytes and the tag's four besides the map, so a map of 20
      // bytes is stored as 0x8000001C.
      seed.Big32(0x80000008 + map.size()).Tag("imap"_tag).Add(map);
    }
    seeds.push_back(seed.Add(chunk(BitsOfDepth(kDepths[depth]))));
  }
  return seeds;
}
