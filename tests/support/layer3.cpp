/*
 * Builds MP3 streams for tests, with the wave format and sound description that go with them, and
 * measures the frames in a stream. Frames have valid headers and side information, but their code
 * bits are random noise from a seed, so equal arguments give equal bytes. ChangingLayer3Stream
 * joins such frames into a stream that changes its format midway, and WholeFrameLengths goes the
 * other way, from bytes to frame sizes.
 */
#include "tests/support/layer3.h"

#include <algorithm>

#include "frame/layer3_header.h"
#include "tests/support/bit_writer.h"
#include "tests/support/sound.h"

namespace ferrolink::test {
namespace {

using Bits = BitWriter<BitOrder::kMostSignificantFirst>;

// The place of a value in this table and the next is its code in the frame header, so the order
// matters.
constexpr int kRates[] = {44100, 48000, 32000};
constexpr int kKilobits[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kGranules = 2;

// The value must be in the table; otherwise the answer is the table's length.
uint32_t IndexOf(std::span<const int> table, int value) {
  return static_cast<uint32_t>(std::ranges::find(table, value) - table.begin());
}

// Long blocks without scale factors. The pairs take well under the bits that there are, and quadruples the
// rest.
void PutGranule(Bits& bits, int code_bits) {
  constexpr int kBitsAllowedForPair = 8;
  constexpr int kGlobalGain = 176;
  // The length field has 12 bits, hence the caller's limit of 4095. With 762 bits this asks for 95
  // pairs.
  bits.Put(code_bits, 12).Put(std::min(code_bits / kBitsAllowedForPair, 200), 9).Put(kGlobalGain, 8);
  bits.Put(0, 4).Put(0, 1);                // Scale factor sizes, window switching.
  bits.Put(10, 5).Put(7, 5).Put(5, 5);     // The code tables of the three regions,
  bits.Put(7, 4).Put(7, 3).Put(0b000, 3);  // their lengths, and three flags.
}

Bytes MakeFrame(const Layer3Stream& stream, int size, bool padded, Random& random) {
  const bool mono = stream.channels == 1;
  Bits bits;
  bits.Put(0xFFFB, 16)
      .Put(IndexOf(kKilobits, stream.bit_rate / 1000), 4)
      .Put(IndexOf(kRates, stream.rate), 2);
  bits.Put(padded, 1).Put(0, 1).Put(mono ? 3 : 0, 2).Put(0, 6);
  bits.Put(0, mono ? 18 : 20);  // Nothing is borrowed from earlier frames or granules.
  // Header and side information take 4 + 17 bytes in mono and 4 + 32 in stereo. The side
  // information is 18 + 2 * 59 = 136 or 20 + 4 * 59 = 256 bits, so a field added to a granule
  // changes these numbers.
  const int code_bytes = size - (mono ? 21 : 36);
  const int parts = kGranules * stream.channels;
  for (int part = 0; part < parts; ++part) PutGranule(bits, std::min(code_bytes * 8 / parts, 4095));
  return Join({bits.Get(), random.Noise(code_bytes)});
}

// Bit rates in kbit/s that repeat with no period of up to four frames, as those of a variable-rate stream.
constexpr int kVariableKilobits[] = {128, 160, 128, 192, 160};
// Has as many entries as the table above, since one index serves both.
constexpr int kMpeg2VariableKilobits[] = {64, 80, 64, 96, 80};
constexpr int kMpeg2Kilobits[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// MPEG-2 at 24000 Hz, without a CRC, in stereo; silent. Its 576 samples at k kbit/s take 72000 k / 24000
// bytes.
Bytes Mpeg2Frame(int kilobits) {
  constexpr uint32_t kMpeg2Layer3At24000 = 0xFFF30000 | 1 << 10;
  // The bytes start as zeros, which makes the frame silent; only the header is filled in. At 64
  // kbit/s it has 192 bytes.
  Bytes frame(static_cast<size_t>(3 * kilobits));
  StoreBig32(frame.data(), kMpeg2Layer3At24000 | IndexOf(kMpeg2Kilobits, kilobits) << 12);
  return frame;
}

}  // namespace

Bytes Layer3WaveFormat(const Layer3Stream& stream) {
  ByteWriter format;
  format.Little16(0x55).Little16(stream.channels).Little32(stream.rate).Little32(stream.bit_rate / 8);
  // The 12 counts the bytes after it: 2 + 4 + 2 + 2 + 2.
  format.Little16(1).Little16(0).Little16(12).Little16(1).Little32(stream.variable ? 0x100 : 0);
  return format.Little16(stream.block_size).Little16(stream.frames_per_block).Little16(0);
}

Bytes Layer3WaveAtoms(const Layer3Stream& stream) {
  return WaveAtomList(stream.Format(), Join({WaveAtom(stream.Format(), Layer3WaveFormat(stream)),
                                             WaveAtom("enda"_tag, {0, 0})}));
}

Bytes Layer3Description(const Layer3Stream& stream) {
  return host::MakeSoundDescription(stream.Format(), stream.channels, 16, stream.rate,
                                    Layer3WaveAtoms(stream));
}

std::vector<Bytes> MakeLayer3Frames(const Layer3Stream& stream, int count, uint64_t seed) {
  // Sizes are differences of rounded-down positions, so rounding errors never add up. At 128000
  // bit/s and 44100 Hz frames start at 0, 417 and 835: the first has 417 bytes, and the second has
  // 418 and is marked as padded.
  const auto start_of = [&](int64_t frame) { return frame * 144 * stream.bit_rate / stream.rate; };
  Random random(seed);
  std::vector<Bytes> frames;
  for (int frame = 0; frame < count; ++frame) {
    const auto size = static_cast<int>(start_of(frame + 1) - start_of(frame));
    frames.push_back(MakeFrame(stream, size, size > start_of(1), random));
  }
  return frames;
}

Bytes ChangingLayer3Stream(Layer3Change change) {
  constexpr int kFirstFrames = 8;
  constexpr int kFrames = 13;
  std::vector<Bytes> frames;
  for (int frame = 0; frame < kFrames; ++frame) {
    // The bit rates keep their rhythm across the change: frame 8, the first changed one, takes
    // entry 3.
    const int period_place = frame % std::ssize(kVariableKilobits);
    Layer3Stream stream = {.bit_rate = kVariableKilobits[period_place] * 1000};
    if (frame >= kFirstFrames) {
      if (change == Layer3Change::kVersion) {
        frames.push_back(Mpeg2Frame(kMpeg2VariableKilobits[period_place]));
        continue;
      }
      if (change == Layer3Change::kRate) stream.rate = 48000;
      if (change == Layer3Change::kChannels) stream.channels = 1;
    }
    // Each frame is made as the first of its own stream, so none is padded, and its number gives
    // the seed.
    frames.push_back(MakeLayer3Frames(stream, 1, static_cast<uint64_t>(frame) + 1)[0]);
  }
  return Join(frames);
}

std::vector<size_t> WholeFrameLengths(std::span<const uint8_t> stream) {
  std::vector<size_t> lengths;
  // The subtraction cannot wrap, because offset moves only past frames that fit. The walk ends at
  // the first bad header or incomplete frame, and the bytes from there on are not counted.
  for (size_t offset = 0; stream.size() - offset >= mp3::kFrameHeaderBytes;) {
    const auto header = mp3::ParseFrameHeader(LoadBig32(&stream[offset]));
    if (!header || stream.size() - offset < static_cast<size_t>(header->bytes)) break;
    lengths.push_back(static_cast<size_t>(header->bytes));
    offset += lengths.back();
  }
  return lengths;
}

}  // namespace ferrolink::test
