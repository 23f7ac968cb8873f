// Input: the two formats, width, height, options, a mask's description and words, a back image, and the
// frame.
#include "frame/byte_reader.h"
#include "fuzz/harness.h"
#include "tests/support/blit_sources.h"

using namespace ferrolink;

namespace {

// Blits one frame between two chosen formats, with an optional mask and back image as further
// sources, and checks that nothing outside the canvas was touched. FuzzOne reads its fields in a
// fixed order and builds both sources even when the options leave them out, so a change of options
// never shifts the later fields. FuzzSeeds names formats by their index in this table, so new
// entries belong at the end.
constexpr PixelFormat kFormats[] = {8,  16,          32,          24,          1,         4,
                                    40, kFormatL565, kFormatBGRA, kFormatRGBA, kFormatBGR};
enum Options : uint8_t { kWithMask = 1, kWithBack = 2, kInPieces = 4 };

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  ByteReader in(input);
  const PixelFormat source = kFormats[in.Byte() % std::size(kFormats)];
  const PixelFormat destination = kFormats[in.Byte() % std::size(kFormats)];
  const int width = in.Byte() % 64 + 1, height = in.Byte() % 40 + 1, options = in.Byte();
  const int cell_size = in.Little16(), word_count = in.Little16();
  // Two words are read whatever word_count claims, so the count can disagree with the data. The
  // braces fix the order of the two reads.
  auto mask = test::BlitSource::Mask(cell_size, word_count, {in.Little32(), in.Little32()});
  const ByteSpan back_pixels = in.Take(in.Little16());
  auto back = test::BlitSource::Back(width, height, {back_pixels.begin(), back_pixels.end()});

  const test::Canvas canvas(destination, width, height);
  // The flag's own value is the piece size: 4 bytes, or 0 when it is clear.
  auto sequence =
      canvas.Begin(test::DescribeBlit(source, width, height).get(), {.piece_bytes = options & kInPieces});
  SourceDataEntry* const rest = options & kWithBack ? back.Entry() : nullptr;
  // The mask, if wanted, goes in front of the back image; with neither, the list is null.
  sequence.SetSources(options & kWithMask ? mask.Entry(rest) : rest);
  sequence.Draw(in.Rest());
  if (!canvas.SurroundIsIntact()) std::abort();
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  test::Random random;
  std::vector<test::Bytes> seeds;
  for (const auto& [source, destination] : {std::pair{0, 0}, {0, 1}, {0, 2}, {2, 2}, {8, 10}}) {
    for (const size_t frame_bytes : {6, 20 * 18 * 4}) {
      test::ByteWriter out;
      out.Byte(source).Byte(destination).Add({19, 17, kWithMask | kWithBack}).Little16(16).Little16(2);
      // The back image takes 20 * 18 = 360 bytes of the noise and the frame gets the rest: 6
      // bytes, or 1440, which is four for each pixel.
      out.Little32(0x40000000)
          .Little32(0xFFFFFFFF)
          .Little16(20 * 18)
          .Add(random.Noise(20 * 18 + frame_bytes));
      seeds.push_back(out);
    }
  }
  return seeds;
}
