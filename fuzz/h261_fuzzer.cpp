// An input is a byte of options, then frames, each after its big-endian 16-bit length.
#include "frame/byte_reader.h"
#include "fuzz/harness.h"
#include "host/imaging/decompression.h"
#include "tests/support/h261_coder.h"

using namespace ferrolink;
using namespace ferrolink::test;
using namespace ferrolink::test::h261;

namespace {

// The low two bits of the options byte pick the size and the next two the format. The first two
// sizes are QCIF and CIF, and the others match neither, so the description can disagree with the
// picture that the stream codes.
constexpr Position kSizes[] = {{176, 144}, {352, 288}, {83, 45}, {181, 300}};
constexpr PixelFormat kFormats[] = {kFormatYUVS, kFormatYUVU, kFormatARGB, kFormatL565};
constexpr int kMostFrames = 4;

// Each frame must be under 65536 bytes, so that its length fits the 16 bits that FuzzOne reads
// back.
Bytes Input(int options, std::initializer_list<Bytes> frames) {
  ByteWriter input = ByteWriter().Byte(options);
  for (const Bytes& frame : frames) input.Big16(frame.size()).Add(frame);
  return input;
}

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  ByteReader in(input);
  const uint8_t options = in.Byte();
  const auto [width, height] = kSizes[options % 4];
  const auto description = host::NewDescription(kCodecType, width, height, 24);
  const auto world = host::World::Make(kFormats[options / 4 % 4], width, height);
  host::DecompressionSequence sequence(description.get(), *world);
  // One sequence draws all the frames, so a later one can build on the picture before it.
  for (int i = 0; i < kMostFrames && !in.AtEnd(); ++i) {
    const size_t length = in.Big16();
    // A length that passes the end of the input is cut to what remains, so a truncated frame is
    // still drawn.
    const ByteSpan frame = in.Take(std::min(length, in.Remaining()));
    sequence.Draw(Bytes(frame.begin(), frame.end()));  // A copy, so that a read past its end shows.
  }
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<Bytes> seeds;
  // The steps 0, 5, 10 and 15 pair each size with the format of the same index: 10 gives 10 % 4 =
  // 2 and 10 / 4 % 4 = 2, which is 83 by 45 in ARGB.
  for (int options = 0; options < 16; options += 5) {
    const H261PictureFormat format = options % 2 ? kCif : kQcif;
    Coder coder(format);
    seeds.push_back(Input(options, {coder.IntraPicture(Scene(format), 28),
                                    coder.InterPicture(Scene(format, {3, 2}), 28, {3, 2})}));
  }
  seeds.push_back(Input(0, {Coder(kQcif).WildPicture()}));
  // Groups come out of order, some with no blocks, and the data ends just after a second picture
  // start.
  Writer odd = Writer().Zeros(9).StartPicture(1).StartGob(2, 0, 1).Bits("0000 0001 111");
  odd.Add({.index = 32, .type = kHasVector | kFiltered, .vector = {-16, -16}, .pattern = 0});
  seeds.push_back(Input(8, {odd.StartGob(9).StartGob(5).Zeros(5).StartPicture()}));
  return seeds;
}
