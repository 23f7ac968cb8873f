// Draws and measures a frame, and codes what it drew again. An input is four bytes that choose the picture
// and the way of drawing, then the frame.
#include <algorithm>
#include <cstdlib>

#include "fuzz/harness.h"
#include "host/imaging/compression.h"
#include "host/imaging/decompression.h"
#include "tests/support/graphics_frames.h"
#include "tests/support/host.h"

using namespace ferrolink;

namespace {

// The last is none that the codec has.
constexpr PixelFormat kFormats[] = {8,           16,          kFormatL555, kFormatL565, 32,
                                    kFormatABGR, kFormatBGRA, kFormatRGBA, kFormatRGB};
constexpr int kMaxHeight = 24;
constexpr FourCharTag kCodec = "smc "_tag;

enum Way : uint8_t {
  kDoubled = 1,
  kInBands = 2,
  kInPieces = 4,
  kLowerHalf = 8,
  kTranslated = 16,
  kQueued = 32,
  kCodedAgain = 64,
};

struct Setting {
  uint8_t width, height, format, ways;

  int Width() const { return width + 1; }
  int Height() const { return height % kMaxHeight + 1; }
};

void Draw(const Setting& setting, ImageDescHandle description, std::span<const uint8_t> frame) {
  const int scale = setting.ways & kDoubled ? 2 : 1;
  host::DecompressionOptions options = {.band_height = setting.ways & kInBands ? 8 : 0,
                                        .piece_bytes = setting.ways & kInPieces ? 16 : 0};
  options.matrix.a = options.matrix.d = scale * kFixedOne;
  if (setting.ways & kLowerHalf) {
    options.source_rect = Rect16::OfSize(setting.Width(), setting.Height());
    options.source_rect->top = static_cast<int16_t>(setting.Height() / 2);
  }
  const bool translated = setting.ways & kTranslated;
  const auto world = host::World::Make(translated ? 8 : kFormats[setting.format % std::size(kFormats)],
                                       setting.Width() * scale, setting.Height() * scale,
                                       translated ? host::StandardColors(4) : host::Colors());
  host::DecompressionSequence sequence(description, *world, options);
  if (setting.ways & kQueued) sequence.Queue(frame);
  sequence.Draw(frame);
}

// What the frame's header says of its length, or -1 when the codec refuses to say.
int32_t MeasuredLength(std::span<const uint8_t> frame) {
  const auto codec = test::Open(kImageDecompressorType, kCodec);
  int32_t length = 0;
  const ResultCode error = host::Call(codec.get(), ImageCodecCalls::kMeasureCompressedImage, nullptr,
                                      frame.data(), static_cast<int32_t>(frame.size()), nullptr, &length);
  return error ? -1 : length;
}

int32_t WorstCaseLength(const Setting& setting) {
  const auto codec = test::Open(kImageCompressorType, kCodec);
  const Rect16 rect = Rect16::OfSize(setting.Width(), setting.Height());
  int32_t length = 0;
  const ResultCode error = host::Call(codec.get(), ImageCodecCalls::kWorstCaseCompressedSize, nullptr, &rect,
                                      int16_t{8}, CodecQuality{0}, &length);
  if (error) std::abort();
  return length;
}

// The picture is coded as a difference from black, and then as a key frame. It must come back both times.
void CodeAgain(const Setting& setting, ImageDescHandle description, std::span<const uint8_t> frame) {
  const auto picture = host::World::Make(8, setting.Width(), setting.Height());
  const auto copy = host::World::Make(8, picture->Bounds());
  const int blocks = (setting.Width() + 3) / 4;
  host::CompressionSequence compressor(
      description, {.band_height = setting.ways & kInBands ? 8 : 0,
                    .flush_buffer_bytes = setting.ways & kInPieces ? blocks * 16 + blocks / 16 + 1 : 0});
  host::DecompressionSequence decompressor(description, *copy);
  const int32_t worst_case = WorstCaseLength(setting);
  const auto code = [&](host::FrameKind kind) {
    const bool failed = compressor.Compress(picture->View(), kind) || decompressor.Draw(compressor.Frame());
    if (failed || !std::ranges::equal(copy->Bytes(), picture->Bytes())) std::abort();
    // A coded frame's header gives its whole length, which never passes the worst case.
    const auto length = static_cast<int32_t>(compressor.Frame().size());
    if (MeasuredLength(compressor.Frame()) != length || length > worst_case) std::abort();
  };
  code(host::FrameKind::kKey);
  host::DecompressionSequence(description, *picture).Draw(frame);
  code(host::FrameKind::kDifference);
  code(host::FrameKind::kKey);
}

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  if (input.size() <= sizeof(Setting)) return;
  const auto setting = LoadNative<Setting>(input.data());
  const auto description = host::NewDescription(kCodec, setting.Width(), setting.Height(), 8);
  const auto frame = input.subspan(sizeof setting);
  Draw(setting, description.get(), frame);
  // Only the header is read, so any frame long enough to hold one is measured.
  if (frame.size() >= sizeof(uint32_t) && MeasuredLength(frame) < 0) std::abort();
  if (setting.ways & kCodedAgain) CodeAgain(setting, description.get(), frame);
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<test::Bytes> seeds;
  test::Random random;
  for (int i = 0; i < 128; ++i) {
    const int width = random.Between(1, 100), height = random.Between(1, kMaxHeight);
    const bool extended = i % 5 == 0;
    test::ByteWriter data;
    if (extended) data.Big32(24).Zeros(20);
    data.Add(test::RandomGraphicsBlocks(random, (width + 3) / 4, (height + 3) / 4).data);
    test::ByteWriter seed;
    seed.Byte(width - 1).Byte(height - 1).Byte(i).Byte(random.Below(256));
    seeds.push_back(seed.Add(test::GraphicsFrame(data, extended ? 0x10 : 0x80)));
  }
  return seeds;
}
