/*
 * Draws frames through the blitter and compares the pixels with values worked out here, for plain
 * copies, masks, fills and a second picture laid over the frame. Canvas holds the destination
 * inside a surround that must stay untouched, and its Before() gives the pixels to expect where
 * nothing is drawn. A mask or a back is handed to the sequence with SetSources ahead of the Draw
 * that it applies to. Two tests fill in the parameter block themselves and make the check call
 * before the band call.
 */
#include <gtest/gtest.h>

#include "tests/support/blit_sources.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

using test::BlitSource;
using test::Bytes;
using test::ByteWriter;
using test::Canvas;
using test::DescribeBlit;
using test::PixelValues;

// Cells of 16 leave a last column of 8 pixels and a last band of 4 rows. Some marks lie outside the picture.
constexpr int kWidth = 40, kHeight = 36;
// One word for each band of cells, with the leftmost cell in the top bit. 0xA is 1010, so the
// first band draws cells 0 and 2. 0x7 is 0111, so the second draws all but cell 0. The third word
// marks the whole of the last band, and the fourth lies below the picture.
const std::vector<uint32_t> kWords = {0xA0000000, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

BlitSource Mask() { return BlitSource::Mask(16, 4, kWords); }

// The canvas once `pixel` has been drawn in the marked cells, or everywhere.
PixelValues Expected(const Canvas& canvas, bool masked, const std::function<uint32_t(int x, int y)>& pixel) {
  PixelValues pixels = canvas.Before();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // For x = 20 and y = 5 this is cell 1 of the first word: 0xA0000000 >> 30 is 2, whose low
      // bit is 0, so the pixel keeps its old value.
      if (!masked || kWords[y / 16] >> (31 - x / 16) & 1) pixels[y * kWidth + x] = pixel(x, y);
    }
  }
  return pixels;
}

TEST(Blitter, MovesPixelsWholeOrUnderAMask) {
  const host::Colors colors = test::DistinctColors(256);
  using Pixel = const uint8_t*;
  const auto color = [&](Pixel p) { return host::ToArgb(colors[*p]); };
  const struct {
    PixelFormat source, destination;
    // The result has the pixel's first byte in memory on top, even for a little-endian format.
    // That is why L565 is read with LoadBig16 and why BGRA, read as a little-endian number, gives
    // RGB once its alpha is masked off.
    std::function<uint32_t(Pixel)> convert;
  } cases[] = {
      {8, 8, [](Pixel p) { return *p; }},
      {kFormatL565, kFormatL565, [](Pixel p) { return LoadBig16(p); }},
      {kFormatBGRA, kFormatBGRA, [](Pixel p) { return LoadBig32(p); }},
      {kFormatBGRA, kFormatBGR, [](Pixel p) { return LoadBig24(p); }},
      {kFormatBGRA, kFormatRGB, [](Pixel p) { return LoadLittle32(p) & 0xFFFFFF; }},
      {kFormatARGB, kFormatRGB, [](Pixel p) { return LoadBig24(p + 1); }},
      {8, 32, color},
      {8, 16,
       [&](Pixel p) { return (color(p) >> 9 & 0x7C00) | (color(p) >> 6 & 0x3E0) | (color(p) >> 3 & 0x1F); }},
  };
  for (const auto& one : cases) {
    for (const bool masked : {false, true}) {
      SCOPED_TRACE(testing::Message() << one.source << " to " << one.destination << ", masked " << masked);
      // Three spare bytes end each row, so the blitter cannot take the row length from the width.
      // It has to divide the frame's size by the height: an 8-bit row is 43 bytes long for 40
      // pixels.
      const int bytes = host::PixelSizeOfFormat(one.source) / 8, row_bytes = kWidth * bytes + 3;
      const Bytes frame = test::Random(2).Noise(row_bytes * kHeight);
      // An 8-bit destination gets the colours of the source, so that indexes are expected to
      // arrive unchanged.
      const Canvas canvas(one.destination, kWidth, kHeight, one.destination == 8 ? colors : host::Colors{});
      auto sequence = canvas.Begin(DescribeBlit(one.source, kWidth, kHeight, colors).get());
      BlitSource mask = Mask();
      if (masked) sequence.SetSources(mask.Entry());
      EXPECT_EQ(sequence.Draw(frame), ResultOK);
      EXPECT_TRUE(sequence.DrawsDirectly());
      const auto pixel = [&](int x, int y) { return one.convert(&frame[y * row_bytes + x * bytes]); };
      EXPECT_TRUE(canvas.Pixels() == Expected(canvas, masked, pixel));
      EXPECT_TRUE(canvas.SurroundIsIntact());
    }
  }
}

TEST(Blitter, FillsOnlyUnderAMask) {
  // Red, green and blue in 16 bits each: six bytes for a picture of 1440 pixels, which makes the
  // frame a fill. In 555 they become 31, 1 and 2, or 0x7C22. In L565 the expected green is 3, its
  // low bit equal to the one above. In the 32-bit formats the alpha byte is 0.
  const Bytes color = ByteWriter().Little16(0xF8F8).Little16(0x0808).Little16(0x1010);
  const std::pair<PixelFormat, uint32_t> cases[] = {{16, 0x7C22},
                                                    {kFormatL555, 0x227C},
                                                    {kFormatL565, 0x62F8},
                                                    {24, 0xF80810},
                                                    {kFormatBGR, 0x1008F8},
                                                    {32, 0x00F80810},
                                                    {kFormatBGRA, 0x1008F800},
                                                    {kFormatABGR, 0x001008F8},
                                                    {kFormatRGBA, 0xF8081000}};
  for (const auto& [format, pixel] : cases) {
    const Canvas canvas(format, kWidth, kHeight);
    auto sequence = canvas.Begin(DescribeBlit(format, kWidth, kHeight).get());
    // Without a mask a fill succeeds and draws nothing.
    EXPECT_EQ(sequence.Draw(Bytes(6)), ResultOK);
    EXPECT_TRUE(canvas.Pixels() == canvas.Before());

    BlitSource mask = Mask();
    sequence.SetSources(mask.Entry());
    EXPECT_EQ(sequence.Draw(color), ResultOK);
    EXPECT_TRUE(canvas.Pixels() == Expected(canvas, true, [value = pixel](int, int) { return value; }))
        << std::hex << pixel << " is drawn as " << canvas.Pixels()[0];
    EXPECT_TRUE(canvas.SurroundIsIntact());
  }
}

TEST(Blitter, TheBackShowsOverTheFrameExceptWhereItIsZero) {
  const Bytes frame = test::Random(2).Noise(kWidth * kHeight);
  Bytes over = test::Random(3).Noise(kWidth * kHeight);
  // Leaves only 0, 1 and 2, so about a third of the back is zero and lets the frame show through.
  for (uint8_t& pixel : over) pixel %= 3;
  BlitSource back = BlitSource::Back(kWidth, kHeight, over), mask = Mask();
  const Canvas canvas(8, kWidth, kHeight);
  auto sequence = canvas.Begin(DescribeBlit(8, kWidth, kHeight).get());

  sequence.SetSources(back.Entry());
  EXPECT_EQ(sequence.Draw(frame), ResultOK);
  // A back alone, with no mask, draws neither itself nor the frame.
  EXPECT_TRUE(canvas.Pixels() == canvas.Before());

  // Links the mask behind the back, so the sequence gets both through one entry.
  sequence.SetSources(back.Entry(mask.Entry()));
  EXPECT_EQ(sequence.Draw(frame), ResultOK);
  // Picks the picture first and then the pixel in it: the back where it is not zero, the frame
  // elsewhere.
  const auto pixel = [&](int x, int y) { return (over[y * kWidth + x] ? over : frame)[y * kWidth + x]; };
  EXPECT_TRUE(canvas.Pixels() == Expected(canvas, true, pixel));
  EXPECT_TRUE(canvas.SurroundIsIntact());
}

TEST(Blitter, IgnoresSourcesThatDoNotFitAndRefusesThoseCutShort) {
  const Bytes frame(kWidth * kHeight, 7);
  // After a success the whole picture must be 7. That shows the source was passed over, since a
  // mask in use would have left some cells as they were. After an error nothing may have been
  // drawn.
  const auto draw = [&](BlitSource source, const Bytes& data, BlitSource* also = nullptr) {
    const Canvas canvas(8, kWidth, kHeight);
    auto sequence = canvas.Begin(DescribeBlit(8, kWidth, kHeight).get());
    sequence.SetSources(source.Entry(also ? also->Entry() : nullptr));
    const ResultCode result = sequence.Draw(data);
    EXPECT_TRUE(canvas.Pixels() == (result ? canvas.Before() : PixelValues(frame.size(), 7)));
    return result;
  };
  // Cells of 24 or 0, and a back that is one pixel too wide, one line too high or 16 bits deep, do
  // not fit. The frame is then drawn as if it had come alone.
  EXPECT_EQ(draw(BlitSource::Mask(24, 4, kWords), frame), ResultOK);
  EXPECT_EQ(draw(BlitSource::Mask(0, 4, kWords), frame), ResultOK);
  EXPECT_EQ(draw(BlitSource::Back(kWidth + 1, kHeight, frame), frame), ResultOK);
  EXPECT_EQ(draw(BlitSource::Back(kWidth, kHeight + 1, frame), frame), ResultOK);
  EXPECT_EQ(draw(BlitSource::Back(kWidth, kHeight, frame, 16), frame), ResultOK);

  BlitSource mask = Mask();
  const Bytes cut(frame.size() - 1);
  // A mask of 5 rows asks for more than the four words hold. The back is one byte short and comes
  // with a mask, because without one it would draw nothing. The last frame has 1439 bytes, which
  // gives each of the 36 rows 39 bytes for 40 pixels.
  EXPECT_EQ(draw(BlitSource::Mask(16, 5, kWords), frame), ErrBadCompressedData);
  EXPECT_EQ(draw(BlitSource::Back(kWidth, kHeight, cut), frame, &mask), ErrBadCompressedData);
  EXPECT_EQ(draw(Mask(), cut), ErrBadCompressedData);
}

// Rows share the data evenly, and each must hold its started byte.
TEST(Blitter, RowsOfSmallPixelsHoldTheirLastByte) {
  // Three pixels of 4 bits take 12 bits, so a row needs 2 bytes. Two bytes in all leave 1 for each
  // of the two rows, which is refused. With four, the first row reads 1, 2, 3 from 0x12, 0x30 and
  // ignores the last nibble.
  for (const auto& [bytes, result] : {std::pair{2, ErrBadCompressedData}, {4, ResultOK}}) {
    const Canvas canvas(4, 3, 2);
    const Bytes frame = {0x12, 0x30, 0x45, 0x60};
    EXPECT_EQ(canvas.Begin(DescribeBlit(4, 3, 2).get()).Draw(Bytes(frame.begin(), frame.begin() + bytes)),
              result);
    EXPECT_EQ(canvas.Pixels(), result ? canvas.Before() : (PixelValues{1, 2, 3, 4, 5, 6}));
  }
}

// A frame that comes with a new colour table is drawn through a lookup of that table.
TEST(Blitter, ANewColourTableMakesANewLookup) {
  const host::Colors colors = test::DistinctColors(4);
  const host::Colors reversed(colors.rbegin(), colors.rend());
  const host::UniqueInstance blitter = test::Open(kImageDecompressorType, "blit"_tag);
  const auto world = host::World::Make(kFormatARGB, 1, 1);
  // One pixel of index 1, and three bytes that pad the row.
  const Bytes frame = {1, 0, 0, 0};
  const auto first = DescribeBlit(8, 1, 1, colors), second = DescribeBlit(8, 1, 1, reversed);
  CodecCapsRecord caps = {};
  DecompressParamBlock params = {.sequence_id = 1,
                                 .description = first.get(),
                                 .data = frame.data(),
                                 .buffer_size = static_cast<int32_t>(frame.size()),
                                 .stop_line = 1,
                                 .conditions = kConditionFirstBand | kConditionLastBand,
                                 .capabilities = &caps,
                                 .destination = world->Map(),
                                 .destination_rect = world->Bounds()};
  ASSERT_EQ(host::Call(blitter.get(), ImageCodecCalls::kCheckDecompressRequest, &params), ResultOK);
  ASSERT_EQ(host::Call(blitter.get(), ImageCodecCalls::kDecompressBand, &params), ResultOK);
  EXPECT_EQ(LoadBig32(world->Bytes().data()), host::ToArgb(colors[1]));

  params.description = second.get();
  // The check call is not made again and this is not marked as a first band, so the condition
  // alone announces the new table. A lookup kept from the first frame would give colors[1] again,
  // where the table now has colors[2] at index 1.
  params.conditions = kConditionNewColorTable;
  ASSERT_EQ(host::Call(blitter.get(), ImageCodecCalls::kDecompressBand, &params), ResultOK);
  EXPECT_EQ(LoadBig32(world->Bytes().data()), host::ToArgb(reversed[1]));
}

TEST(Blitter, TheFormatComesFromTheExtension) {
  const Canvas canvas(16, 2, 1);
  const auto description = host::NewDescription("blit"_tag, 2, 1, 32);
  // The description's depth of 32 is not enough: without the extension the blitter does not accept
  // the sequence.
  EXPECT_NE(canvas.Begin(description.get()).Negotiate(), ResultOK);
  // The extension holds two little-endian words, and the second is the format. At 16 bits the two
  // pixels take exactly the 4 bytes given below, where the depth of 32 would need 8.
  host::AddExtension(description.get(), kPixelFormatExtension,
                     ByteWriter().Little32(kRawCodecType).Little32(16).Get());
  EXPECT_EQ(canvas.Begin(description.get(), {.piece_bytes = 1}).Draw(Bytes{1, 2, 3, 4}), ResultOK);
  EXPECT_EQ(canvas.Pixels(), (PixelValues{0x0102, 0x0304}));
}

// A host that draws into a format the blitter did not offer, and that it has no mover for, is told so: the
// frame is not there, masked or not.
TEST(Blitter, RefusesADestinationThatItHasNoWayInto) {
  const host::UniqueInstance blitter = test::Open(kImageDecompressorType, "blit"_tag);
  const auto description = DescribeBlit(kFormatL555, kWidth, kHeight);
  const Bytes frame = test::Random(2).Noise(kWidth * kHeight * 2);
  for (const bool masked : {false, true}) {
    const auto world = host::World::Make(kFormatARGB, kWidth, kHeight);
    // A copy of the untouched destination, for comparison after the refusal.
    const Bytes before(world->Bytes().begin(), world->Bytes().end());
    BlitSource mask = Mask();
    CodecCapsRecord caps = {};
    DecompressParamBlock params = {.sequence_id = 1,
                                   .description = description.get(),
                                   .data = frame.data(),
                                   .buffer_size = static_cast<int32_t>(frame.size()),
                                   .stop_line = kHeight,
                                   .conditions = kConditionFirstBand | kConditionLastBand,
                                   .capabilities = &caps,
                                   .destination = world->Map(),
                                   .destination_rect = world->Bounds(),
                                   .source_seed = 1,
                                   .sources = masked ? mask.Entry() : nullptr};
    // The check accepts the request, and only the band call reports that there is no way into this
    // destination. It has to do so before it writes a pixel.
    ASSERT_EQ(host::Call(blitter.get(), ImageCodecCalls::kCheckDecompressRequest, &params), ResultOK);
    EXPECT_EQ(host::Call(blitter.get(), ImageCodecCalls::kDecompressBand, &params), ErrUnsupportedDestination)
        << masked;
    EXPECT_TRUE(Bytes(world->Bytes().begin(), world->Bytes().end()) == before) << masked;
  }
}

TEST(Blitter, KeepsMemoryDiscipline) {
  const auto description =
      DescribeBlit(8, 2, 1, {ColorRGB16::FromBytes(1, 2, 3), ColorRGB16::FromBytes(4, 5, 6)});
  const auto job = [&] {
    const Canvas canvas(32, 2, 1);
    // Index 1 comes first, so the second colour is drawn ahead of the first, each with an alpha of
    // 0xFF.
    const ResultCode result = canvas.Begin(description.get()).Draw(Bytes{1, 0});
    // The pixels mean something only after a success. A failure goes back to the checker as the
    // job's result.
    if (!result) {
      EXPECT_EQ(canvas.Pixels(), (PixelValues{0xFF040506, 0xFF010203}));
    }
    return result;
  };
  EXPECT_EQ(test::CheckMemoryDiscipline(job), "");
}

}  // namespace
}  // namespace ferrolink
