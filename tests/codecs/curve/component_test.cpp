/*
 * Drives the curve decompressor through the host: directly by component calls, and by drawing atom
 * streams into small worlds whose pixels are then compared. Most worlds are a single row and most
 * frames paint one pixel of it, so a sketch such as ".#." tells which frame was drawn. Several
 * tests go on using a sequence after a flush or a failure, because what one frame leaves behind
 * must not reach the next.
 */
#include "tests/codecs/curve/canvas.h"
#include "tests/support/host.h"

namespace ferrolink::curve {
namespace {

using namespace ImageCodecCalls;

Path Pixel(int x) { return Path().Rectangle(x, 0, x + 1, 1); }

// A `data_size` of 0 leaves the frame's length unstated. The tests of measuring, of loading in
// pieces and of unsized drawing turn on that difference.
host::UniqueDescription Description(int data_size = 0) {
  host::UniqueDescription description = host::NewDescription(kCurveCodecType, 40, 1, 32);
  if (description) (*description)->data_size = data_size;
  return description;
}

TEST(CurveComponent, DescribesItselfAndRefusesWhatItDoesNotServe) {
  const host::UniqueInstance instance = test::Open(kImageDecompressorType, kCurveCodecType);
  const ComponentInstance codec = instance.get();
  EXPECT_EQ(host::Call(codec, kVersion), 0x30012u);
  CodecInfoRecord info = {};
  EXPECT_EQ(host::Call(codec, kDescribeCodec, &info), ResultOK);
  // The 5 is the length byte in front of the name, hence six characters.
  EXPECT_EQ(std::string(info.type_name, info.type_name + 6), "\5Curve");
  EXPECT_EQ(info.decompress_flags, 0x13F9BFu);
  int32_t size = 0;
  // The data pointer is null, so the 77 can only come from the description.
  EXPECT_EQ(host::Call(codec, kMeasureCompressedImage, Description(77).get(), nullptr, 0, nullptr, &size),
            ResultOK);
  EXPECT_EQ(size, 77);
  for (const int16_t selector : {-8, -5, 1, 4, 9, 0x22, 0x112})
    EXPECT_EQ(test::Send(codec, selector), 0x80008002);
  // Runs one past the last selector served, 0x111, so that the end of the range is checked from
  // both sides.
  for (int16_t selector = 0x100; selector <= 0x112; ++selector) {
    EXPECT_EQ(host::Call(codec, kSupportsSelector, selector), selector <= 0x111);
  }
}

TEST(CurveComponent, NegotiatesTheFormatAndItsCapabilities) {
  const auto deep = [](uint32_t word) { return VectorStream().Words(kMinimumDepthAtom, {word}); };
  // A depth atom counts only at the head of the stream: 0x80000020 alone turns an offer of 8 into
  // BGRA and adds a flag, but behind a fill rule it changes neither. For B555 the answer also
  // hangs on accuracy and mode: above normal accuracy it becomes L555, in mode 260 BGRA, and in
  // mode 261 it is kept.
  const struct {
    PixelFormat offered, wanted;
    VectorStream stream = {};
    uint32_t more_flags = 0;
    CodecQuality accuracy = kQualityNormal;
    uint16_t mode = kModeCopy;
    std::optional<host::Region> mask = {};
  } kCases[] = {
      {kFormatRGB, kFormatBGRA},
      {4, kFormatBGRA},
      {kFormatL565, kFormatL565},
      {kFormatB555, kFormatL555, {}, 0, kQualityLossless},
      {kFormatBGRA, kFormatBGRA, {}, 0, kQualityLossless},
      {kFormatB555, kFormatBGRA, {}, 0, kQualityNormal, 0x142},
      {kFormatB555, kFormatL555, {}, 0, kQualityNormal + 1},
      {kFormatB555, kFormatBGRA, {}, 0, kQualityNormal, 260},
      {kFormatB555, kFormatB555, {}, 0, kQualityNormal, 261},
      {8, kFormatBGRA, deep(0x80000020), 0x8000000},
      {8, kFormatL555, deep(16)},
      {4, 8, deep(8)},
      {kFormatRGBA, kFormatRGBA, deep(16)},
      {8, 8, VectorStream().Rule(kFillWinding).Words(kMinimumDepthAtom, {0x80000020})},
      // Only a rectangle of a mask is clipped to.
      {kFormatBGRA, kFormatBGRA, {}, 0x2, kQualityNormal, kModeCopy, host::Region(Rect16::OfSize(4, 4))},
      {kFormatBGRA,
       kFormatBGRA,
       {},
       0,
       kQualityNormal,
       kModeCopy,
       host::Region(Rect16::OfSize(4, 4), [](int x, int y) { return x == y; })},
  };
  const host::UniqueInstance codec = test::Open(kImageDecompressorType, kCurveCodecType);
  const host::UniqueDescription description = Description();
  for (const auto& each : kCases) {
    const Bytes frame = each.stream.Bytes();
    CodecCapsRecord caps = {};
    DecompressParamBlock params = {.description = description.get(),
                                   .data = frame.data(),
                                   .capabilities = &caps,
                                   .accuracy = each.accuracy,
                                   .transfer_mode = each.mode};
    params.destination.pixel_format = each.offered;
    // `params` holds bare pointers to this block, to `frame` and to `caps`, so all of them must
    // live until the call returns.
    const auto mask = each.mask ? each.mask->ToBlock() : nullptr;
    params.mask_region = mask.get();
    ASSERT_EQ(host::Call(codec.get(), BaseCodecCalls::kNegotiateDestination, &params), ResultOK);
    EXPECT_EQ((*params.wanted_formats)[0], each.wanted) << &each - kCases;
    // A zero ends the list, so exactly one format is asked for.
    EXPECT_EQ((*params.wanted_formats)[1], 0u);
    EXPECT_EQ(caps.flags, 0x408B09 | each.more_flags) << &each - kCases;
    EXPECT_EQ(std::tuple(caps.band_minimum, caps.band_increment, caps.wanted_pixel_size),
              std::tuple(1, 1, 0));
  }
}

TEST(CurveComponent, KeepsThirtyOneQueuedFramesApart) {
  const auto world = host::World::Make(kFormatBGRA, 40, 1);
  std::vector<Bytes> frames;
  std::vector<int> expected(40);
  for (int i = 0; i < 32; ++i) {
    // Some have colours and no path, and so no workspace.
    VectorStream stream = Hard().Color(0xFF000000 | (i + 1) << 8);
    if (i % 5 != 0) stream.Draw(Pixel(i));
    // Every fifth frame has no path and the last is refused, so their pixels stay 0. Frame i
    // paints pixel i with green i + 1.
    if (i % 5 != 0 && i < 31) expected[i] = i + 1;
    frames.push_back(stream.Bytes());
  }
  host::DecompressionSequence sequence(Description().get(), *world);
  // The second round shows that the flush gave back all 31 places.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 32; ++i)
      ASSERT_EQ(sequence.Queue(frames[i]), i < 31 ? ResultOK : ErrOutOfMemory) << i;
    // Queuing alone draws nothing: pixel 1 is still 0 in the first round, and in the second it
    // holds the 2 that the first flush left.
    EXPECT_EQ(Green(*world, 1, 0), round * 2);
    EXPECT_EQ(sequence.Flush(), ResultOK);
    EXPECT_EQ(Greens(*world, 0), expected);
  }
}

TEST(CurveComponent, GathersAFrameThatComesInPieces) {
  // The atom that draws comes after the 69896 bytes of the note, so the pixel appears only if the
  // later pieces arrive in their right place.
  const Bytes frame = Hard().Atom("note"_tag, Bytes(69888)).Draw(Pixel(1)).Bytes();
  ASSERT_EQ(frame.size(), 69992u);
  const auto world = host::World::Make(kFormatBGRA, 3, 1);
  host::DecompressionSequence sequence(Description(69992).get(), *world, {.piece_bytes = 16});
  EXPECT_EQ(sequence.Draw(frame), ResultOK);
  // The three requests add up to the 69992 bytes of the description.
  EXPECT_EQ(sequence.Pieces()->Requests(), (std::vector{32768, 32768, 4456}));
  EXPECT_EQ(Sketch(*world), ".#.");
  EXPECT_EQ(DrawInto(*world, frame, {.piece_bytes = 16, .failing_request = 2}), ErrFileUnreadable);

  // Without a size in the description, nobody knows how much to ask for.
  const host::UniqueDescription unsized = Description();
  DecompressParamBlock params = sequence.Parameters();
  params.description = unsized.get();
  // Reports success but delivers nothing, so the error expected below is not one that the
  // procedure returned.
  params.load_data.procedure = [](const uint8_t**, int32_t, Slot) { return ResultOK; };
  EXPECT_EQ(host::Call(sequence.Codec(), kDecompressBand, &params), ErrDataProcFailed);
}

TEST(CurveComponent, ReadsPaddedAtomsUpToTheEndAtomOrTheSize) {
  // The size of 14 covers 8 bytes of header and 6 of text. The next atom starts at 16, after two
  // bytes of padding that the size leaves out.
  const Bytes ended =
      test::ByteWriter().Big32(14).Text("notesix...").Zeros(2).Add(Hard().Draw(Pixel(0)).Bytes());
  // The end atom is the last 8 bytes.
  const Bytes unended(ended.begin(), ended.end() - 8);
  const Bytes followed = test::ByteWriter().Add(ended).Add(Hard().Draw(Pixel(1)).Bytes());
  const auto sketch = [](const Bytes& frame, bool sized, int described_size) {
    const auto world = host::World::Make(kFormatBGRA, 2, 1);
    host::DecompressionSequence sequence(Description(described_size).get(), *world);
    // The size comes with the frame, or from the description, or from neither. In the last case
    // only the end atom can stop the reading.
    EXPECT_EQ(sized ? sequence.Draw(frame) : sequence.DrawUnsized(frame.data()), ResultOK);
    return Sketch(*world);
  };
  EXPECT_EQ(sketch(followed, true, 0), "#.");
  EXPECT_EQ(sketch(unended, true, 0), "#.");
  EXPECT_EQ(sketch(unended, false, static_cast<int>(unended.size())), "#.");
  EXPECT_EQ(sketch(ended, false, 0), "#.");
}

TEST(CurveComponent, ADamagedFrameDrawsNothingAndTheNextOneDraws) {
  using test::ByteWriter;
  const Bytes kDamage[] = {
      ByteWriter().Big32(7).Text("note"),
      ByteWriter().Big32(0xFFFFFFFC).Text("note"),
      ByteWriter().Big32(12).Text("no"),
      ByteWriter().Big32(12).Text("argb").Zeros(4),
      ByteWriter().Big32(8).Text("fill"),
      ByteWriter().Big32(16).Text("path").Big32(2).Big32(0),
      ByteWriter().Big32(28).Text("path").Big32(1).Big32(2).Zeros(12),
  };
  const auto world = host::World::Make(kFormatBGRA, 2, 1);
  host::DecompressionSequence sequence(Description().get(), *world);
  Bytes start = Hard().Draw(Pixel(0)).Bytes();
  // Without its end atom the good part runs straight on into the damage, which would otherwise
  // never be read.
  start.resize(start.size() - 8);
  for (const Bytes& damage : kDamage) {
    EXPECT_EQ(sequence.Draw(ByteWriter().Add(start).Add(damage).Get()), ErrBadCompressedData)
        << &damage - kDamage;
  }
  EXPECT_EQ(sequence.Draw(Hard().Draw(Pixel(1)).Bytes()), ResultOK);
  // Pixel 0 belongs to the good start of each damaged frame. Had any of them drawn before its
  // damage was found, this would be "##".
  EXPECT_EQ(Sketch(*world), ".#");
}

TEST(CurveComponent, ProbingFindsShapesWhateverTheirPaint) {
  VectorStream stream =
      Soft().Transfer(UniformTransfer(kCombineKeep)).Draw(Path().Circle({0, 0}, 10).Circle({0, 0}, 4));
  const Bytes frame = stream.Rule(kFrameOpen).Pen(4).Draw(Path().Polygon({{20, 5}, {30, 5}})).Bytes();
  const host::UniqueInstance codec = test::Open(kImageDecompressorType, kCurveCodecType);
  const auto probe = [&](Point16 point, size_t size, uint8_t* hit) {
    return host::Call(codec.get(), kProbePoint, Description().get(), frame.data(), static_cast<int32_t>(size),
                      point, hit);
  };
  // Points are given as v, then h. {0, -7} lies in the ring between the radii 4 and 10, and {9, 9}
  // is outside the circle but inside its box. The pen of 4 around y = 5 covers rows 3 to 6, so row
  // 6 hits and row 7 misses.
  const std::pair<Point16, bool> kCases[] = {{{0, -7}, true},         {{0, 0}, false},  {{9, 9}, false},
                                             {{6, 29}, true},         {{7, 25}, false}, {{5, 30}, false},
                                             {{-32768, 32767}, false}};
  for (const auto& [point, expected] : kCases) {
    uint8_t hit = 7;
    EXPECT_EQ(probe(point, frame.size(), &hit), ResultOK);
    EXPECT_EQ(hit, expected) << point.h << ", " << point.v;
  }
  uint8_t hit = 0;
  // Cuts off the end atom and the four bytes before it, so the last path is incomplete.
  EXPECT_EQ(probe({}, frame.size() - 12, &hit), ErrBadCompressedData);
  EXPECT_EQ(probe({}, frame.size(), nullptr), ErrBadParameter);
}

TEST(CurveComponent, DrawsWhileBlocksMoveAndAllocationsFail) {
  // Every hairpin is halved many times, so the outline outgrows the workspace in the middle of the frame.
  Path hairpins;
  for (int i = 0; i < 40; ++i) hairpins.To({2, i / 4.0}).Via({3000, i / 4.0 + 0.1});
  VectorStream stream =
      Soft().Draw(Path().Circle({8, 8}, 6)).LinearGradient(90, {{0, 0xFF0000FF}, {1, 0xFFFF0000}});
  stream.Rule(kFrameOpen).Pen(0.125).Draw(hairpins).Color(0xFF00FF00).Pen(2).Draw(Path().Circle({8, 8}, 4));
  const std::vector<uint8_t> expected = Drawn(stream, 16, 16, {}, kFormatIndexed8)->ToRGB();
  // Makes its own world instead of calling `Drawn`, which uses the world unchecked and expects
  // success. Here a failed allocation is a valid outcome and has to be returned.
  const auto job = [&] {
    const auto world = host::World::Make(kFormatIndexed8, 16, 16);
    if (!world) return ErrOutOfMemory;
    const ResultCode error = DrawInto(*world, stream.Bytes(), {.piece_bytes = 64});
    // A failed run may leave any picture, but one that reports success must match the frame drawn
    // whole.
    EXPECT_TRUE(error || world->ToRGB() == expected);
    return error;
  };
  EXPECT_EQ(test::CheckMemoryDiscipline(job), "");
}

}  // namespace
}  // namespace ferrolink::curve
