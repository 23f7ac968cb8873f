/*
 * Draws small bitmaps through the codec and checks the result code, the pixels and, in many tests,
 * the memory around them. DescribeBMP turns a form into a description, a Canvas begins a sequence
 * from it, and Draw takes the stored bytes. Expected pixels come from a plain second reading of
 * the data, from a generator that returns runs with their pixels, or from lists worked out by
 * hand. Where a drawing covers only part of a canvas, the list is laid over what was there before,
 * so pixels that must stay are checked too.
 */
#include <gmock/gmock.h>

#include "tests/support/bmp_data.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

using test::BMPForm;
using test::Bytes;
using test::ByteWriter;
using test::Canvas;
using test::DescribeBMP;
using test::PixelValues;
using Masks = std::array<uint32_t, 4>;

constexpr uint32_t kKept = 0xFFFFFFFF;  // In expected pixels: whatever was there.

// The list may stop early: resizing fills the rest with kKept, and those entries then take the old
// pixel. On a canvas of twelve pixels {7} means one new pixel and eleven old ones, and an empty
// list means that nothing was drawn.
PixelValues Over(const PixelValues& before, PixelValues pixels) {
  pixels.resize(before.size(), kKept);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = pixels[i] == kKept ? before[i] : pixels[i];
  return pixels;
}

// The stored pixel as the destination has it: indexes as they are, deeper pixels with their bytes reversed.
uint32_t StoredPixel(const uint8_t* row, int x, int bits) {
  // The leftmost pixel is in the highest bits of its byte. At 4 bits, x = 3 is in byte 1 and is
  // shifted by 8 - 4 - 4 = 0, so it is the low nibble.
  if (bits < 8) return row[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
  uint32_t value = 0;
  // At 24 bits only three bytes are copied, and the fourth stays zero from the line above.
  std::memcpy(&value, row + x * bits / 8, bits / 8);
  return value;
}

TEST(BMPData, PlainRowsAtEveryDepthAndInBothOrders) {
  constexpr int kHeight = 3;
  test::Random random;
  for (const int bits : {1, 4, 8, 16, 24, 32}) {
    for (const int width : {1, 5, 6, 37}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, width " << width);
      const bool bottom_up = width != 5;
      const int row_bytes = (width * bits + 31) / 32 * 4;
      // Rows are padded to four bytes, but the last one ends with its pixels. At 24 bits and width
      // 5 a row has 15 bytes of pixels in 16, so the data has 2 * 16 + 15 = 47 bytes. One byte
      // less then cuts into a pixel, not into padding.
      const Bytes data = random.Noise(row_bytes * (kHeight - 1) + (width * bits + 7) / 8);
      PixelValues expected;
      for (int y = 0; y < kHeight; ++y) {
        // In bottom-up data the lowest row is stored first, so y = 0 is read from the third stored
        // row.
        const uint8_t* row = &data[(bottom_up ? kHeight - 1 - y : y) * row_bytes];
        for (int x = 0; x < width; ++x) expected.push_back(StoredPixel(row, x, bits));
      }

      const Canvas canvas(bits == 24 ? 32 : bits, width, kHeight);
      auto sequence = canvas.Begin(DescribeBMP({bits, 0, {}, bottom_up}, width, kHeight).get());
      // The same sequence gets the short data and then the whole, so a refused frame must not
      // spoil the next one.
      EXPECT_EQ(sequence.Draw(Bytes(data.begin(), data.end() - 1)), ErrBadCompressedData);
      EXPECT_EQ(sequence.Draw(data), ResultOK);
      EXPECT_EQ(canvas.Pixels(), expected);
      EXPECT_TRUE(canvas.SurroundIsIntact());
    }
  }
}

// The masks are in the order red, green, blue, alpha. In 0x0862 red is 1, green is 3 of 63 and
// blue is 2; the 16-bit destination has five bits for green, so the 3 becomes 1 and the pixel
// 0x0422. In 0x7FF80004 alpha is 1 of 3, which is 0x55 of 0xFF, and the ten-bit green 512 becomes
// 0x80.
TEST(BMPData, MasksAreHonoured) {
  const struct {
    int bits;
    Masks masks;
    uint32_t stored;
    PixelFormat format;
    // Where the masks already fit the destination, bits outside them come through too: 0x11223344
    // keeps its 0x11. Where the channels have to be moved, such bits are dropped, and without an
    // alpha mask the top byte is 0.
    uint32_t drawn;
  } cases[] = {
      {16, {0xF800, 0x07E0, 0x001F}, 0xFFFF, 16, 0x7FFF},
      {16, {0xF800, 0x07E0, 0x001F}, 0x0862, 16, 0x0422},
      {16, {0x7C00, 0x03E0, 0x001F}, 0x9234, 16, 0x9234},
      {16, {0x000F, 0x00F0, 0x0F00, 0xF000}, 0x8F21, 32, 0x881122FF},
      {16, {0xFF00, 0x00FF, 0}, 0x1234, 32, 0x00123400},
      {32, {0xFF0000, 0xFF00, 0xFF}, 0x11223344, 32, 0x11223344},
      {32, {0xFF000000, 0xFF0, 0xFF0000}, 0x1133F22F, 32, 0x00112233},
      {32, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}, 0x7FF80004, 32, 0x55FF8001},
      {16, {0x0007, 0x0038, 0x01C0}, 0x01EA, 32, 0x0049B6FF},  // 2, 5 and 7 of 7 to the nearest of 255.
  };
  for (const auto& [bits, masks, stored, format, drawn] : cases) {
    const Canvas canvas(format, 1, 1);
    auto sequence = canvas.Begin(DescribeBMP({bits, 3, masks}, 1, 1).get());
    EXPECT_EQ(sequence.Draw(ByteWriter().Little32(stored).Get()), ResultOK);
    EXPECT_EQ(canvas.Pixels(), PixelValues{drawn}) << std::hex << stored;
    EXPECT_TRUE(sequence.DrawsDirectly()) << "the codec asks for another format";
  }
}

TEST(BMPData, RefusesWhatItCannotDraw) {
  // A depth of 2, a compression of 4 and a red mask with a hole in it. The masks of the last form
  // do not overlap, so the hole is its only oddity, and four bytes are enough for one pixel of
  // each form.
  for (const BMPForm& form : {BMPForm{2, 0}, BMPForm{24, 4}, BMPForm{32, 3, Masks{0xF0F0, 0xF, 0xF0000}}}) {
    EXPECT_EQ(Canvas(32, 1, 1).Begin(DescribeBMP(form, 1, 1).get()).Draw(Bytes(4)), ErrBadCompressedData);
  }
}

TEST(BMPData, CodedRunsDecodeWholeAndInPieces) {
  test::Random random;
  for (const int bits : {4, 8}) {
    for (const int longest : {5, 255}) {
      // With an odd width, a row at 4 bits ends in the middle of a byte. Runs of at most 5 give
      // many short codes, while 255 is the longest count that one byte can hold.
      const auto [data, pixels] = test::RandomBMPRuns(random, bits, 301, 24, longest);
      for (const int piece_bytes : {0, 64}) {
        const Canvas canvas(bits, 301, 24);
        auto sequence = canvas.Begin(DescribeBMP({bits}, 301, 24).get(), {.piece_bytes = piece_bytes});
        EXPECT_EQ(sequence.Draw(data), ResultOK);
        EXPECT_TRUE(canvas.Pixels() == pixels) << bits << " bits, runs to " << longest << ", " << piece_bytes;
        EXPECT_TRUE(canvas.SurroundIsIntact());
      }
    }
  }
}

// A row of 6 pixels is stored as 8 at both depths because of its padding. A run may end at column
// 8 but not at 9: after one pixel, a run of 8 is an error and none of it is drawn. A delta may
// stop at column 8, or at row 2 just below the picture, but no further; a run that starts at row 2
// is an error.
TEST(BMPData, RunsWorkedOutByHand) {
  constexpr uint32_t k = kKept;
  constexpr ResultCode kBad = ErrBadCompressedData;
  const struct {
    const char* what;
    int bits;
    // In the delta between nibbles, one pixel is drawn at column 0, then the move by 2 and 1 leads
    // to column 3 of row 1. That is entry 6 + 3 = 9 of the list. The run there still starts with
    // the high nibble of 0x23, though its column is odd.
    Bytes data;
    PixelValues pixels;  // Of 6 x 2.
    // Codes before an error stay drawn, so the failing cases list pixels as well. Data may stop
    // without a closing code after the last row has been filled, but not when only the first row
    // has been ended.
    ResultCode result = ResultOK;
  } cases[] = {
      {"run and padded literal", 8, {3, 5, 0, 3, 11, 22, 33, 0, 0, 0, 0, 1}, {5, 5, 5, 11, 22, 33}},
      {"alternating nibbles", 4, {5, 0xAB, 0, 1}, {10, 11, 10, 11, 10}},
      {"delta between nibbles", 4, {1, 0x10, 0, 2, 2, 1, 2, 0x23, 0, 1}, {1, k, k, k, k, k, k, k, k, 2, 3}},
      {"run into the padding", 8, {8, 7, 0, 1}, {7, 7, 7, 7, 7, 7}},
      {"no closing code", 8, {0, 0, 6, 7}, {k, k, k, k, k, k, 7, 7, 7, 7, 7, 7}},
      {"run past the row", 8, {1, 7, 8, 8, 0, 1}, {7}, kBad},
      {"literal past the row", 4, {0, 9, 1, 2, 3, 4, 5, 0, 0, 1}, {}, kBad},
      {"run below the last row", 8, {0, 0, 0, 0, 1, 7, 0, 1}, {}, kBad},
      {"delta past the row", 8, {0, 2, 9, 0, 0, 1}, {}, kBad},
      {"delta past the last row", 8, {0, 2, 0, 3, 0, 1}, {}, kBad},
      {"delta to the end of the padding", 8, {0, 2, 8, 1, 0, 1}, {}},
      {"delta to below the last row", 8, {0, 2, 0, 2, 0, 1}, {}},
      {"cut in a literal", 8, {1, 7, 0, 4, 1, 2}, {7}, kBad},
      {"cut between rows", 8, {1, 7, 0, 0}, {7}, kBad},
  };
  for (const auto& [what, bits, data, pixels, result] : cases) {
    const Canvas canvas(bits, 6, 2);
    EXPECT_EQ(canvas.Begin(DescribeBMP({.depth = bits, .bottom_up = false}, 6, 2).get()).Draw(data), result)
        << what;
    EXPECT_EQ(canvas.Pixels(), Over(canvas.Before(), pixels)) << what;
    EXPECT_TRUE(canvas.SurroundIsIntact()) << what;
  }
}

TEST(BMPData, AWatchedPictureStartsWhiteUnlessItIsAMovieFrame) {
  host::Colors colors = test::DistinctColors(16);
  // Two entries are white, and the expected background is 3, so the first of them has to be
  // chosen.
  colors[3] = colors[5] = {0xFFFF, 0xFFFF, 0xFFFF};
  for (const BMPForm& form : {BMPForm{8, 1}, BMPForm{4, 2}, BMPForm{8}}) {
    std::vector<ProgressMessage> messages;
    const auto watch = [&](ProgressMessage message, Fixed16) {
      messages.push_back(message);
      return ResultOK;
    };
    const Canvas canvas(form.depth, 3, 1, colors);
    EXPECT_EQ(
        canvas.Begin(DescribeBMP(form, 3, 1, colors).get(), {.progress = watch}).Draw(Bytes{1, 0, 0, 1}),
        ResultOK);
    // The data draws a single pixel of 0 and then ends the bitmap. The other two show the
    // background: white for a form that names its compression, the old pixels for the one that
    // leaves it out.
    EXPECT_EQ(canvas.Pixels(),
              Over(canvas.Before(), form.compression ? PixelValues{0, 3, 3} : PixelValues{0}));
    EXPECT_TRUE(canvas.SurroundIsIntact());
    EXPECT_THAT(messages, testing::ElementsAre(kProgressStart, kProgressEnd));
  }

  // Only the entries that a pixel of the depth can name are looked at.
  host::Colors longer = test::DistinctColors(17);
  longer[16] = {0xFFFF, 0xFFFF, 0xFFFF};
  const Canvas canvas(4, 3, 1, longer);
  const auto watch = [](ProgressMessage, Fixed16) { return ResultOK; };
  EXPECT_EQ(
      canvas.Begin(DescribeBMP({4, 2}, 3, 1, longer).get(), {.progress = watch}).Draw(Bytes{1, 0, 0, 1}),
      ResultOK);
  EXPECT_EQ(canvas.Pixels(), Over(canvas.Before(), {0}));
}

TEST(BMPData, PlainRowsAreLoadedOneAtATimeUntilLoadingFails) {
  const Canvas canvas(8, 1, 3);
  // Each row takes a request of its own, even with pieces of one byte. The data is bottom-up, so
  // the first two requests fill the rows at y = 2 and y = 1, and the third, which fails, leaves
  // the top row as it was.
  auto sequence = canvas.Begin(DescribeBMP({8, 0}, 1, 3).get(), {.piece_bytes = 1, .failing_request = 3});
  EXPECT_EQ(sequence.Draw(Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}), ErrFileUnreadable);
  EXPECT_EQ(canvas.Pixels(), Over(canvas.Before(), {kKept, 2, 1}));
}

// Loading past the data's end is no failure: run lengths that stop without the end of the bitmap are drawn.
TEST(BMPData, TheEndOfTheFileEndsRunsInPieces) {
  // A piece of 1 is shorter than a two-byte code, 2 holds just one code, and 6 is the whole data.
  for (const int piece_bytes : {1, 2, 6}) {
    const Canvas canvas(8, 3, 2);
    auto sequence = canvas.Begin(DescribeBMP({8, 1, {}, false}, 3, 2).get(), {.piece_bytes = piece_bytes});
    EXPECT_EQ(sequence.Draw(Bytes{3, 5, 0, 0, 3, 6}), ResultOK) << piece_bytes;
    EXPECT_EQ(canvas.Pixels(), (PixelValues{5, 5, 5, 6, 6, 6})) << piece_bytes;
  }
}

TEST(BMPData, ComparesDescriptions) {
  const host::Colors colors = test::DistinctColors(4);
  const Masks masks = {0xFF, 0xFF00, 0xFF0000};
  const auto equivalent = [](const host::UniqueDescription& first, const host::UniqueDescription& second) {
    const Canvas canvas(32, 4, 4);
    auto sequence = canvas.Begin(first.get());
    // The codec compares against the description it has been negotiated with, so this has to come
    // first.
    EXPECT_EQ(sequence.Negotiate(), ResultOK);
    bool same = false;
    EXPECT_EQ(host::Call(sequence.Codec(), ImageCodecCalls::kCompareDescriptions, second.get(), &same),
              ResultOK);
    return same;
  };
  const auto indexed = DescribeBMP({8}, 4, 4, colors), masked = DescribeBMP({32, 3, masks}, 4, 4);
  // A form of depth alone stands for run lengths stored bottom-up, so spelling both out changes
  // nothing. The 2 in the next line counts as bottom-up too.
  EXPECT_TRUE(equivalent(indexed, DescribeBMP({8, 1, {}, true}, 4, 4, colors)));
  EXPECT_TRUE(equivalent(indexed, DescribeBMP({8, 1, {}, 2}, 4, 4, colors)));
  EXPECT_FALSE(equivalent(indexed, DescribeBMP({40}, 4, 4, colors)));
  EXPECT_FALSE(equivalent(indexed, DescribeBMP({8, 0}, 4, 4, colors)));
  EXPECT_FALSE(equivalent(indexed, DescribeBMP({8, 1, {}, false}, 4, 4, colors)));
  EXPECT_FALSE(equivalent(indexed, DescribeBMP({8}, 4, 4, {colors.rbegin(), colors.rend()})));
  EXPECT_FALSE(equivalent(indexed, DescribeBMP({8}, 4, 4, test::DistinctColors(5))));
  host::Colors greener = colors;
  greener[2].green ^= 0x100;  // The same reds and blues.
  EXPECT_FALSE(equivalent(indexed, DescribeBMP({8}, 4, 4, greener)));
  EXPECT_TRUE(equivalent(masked, masked));
  // The table's number makes a difference even at 32 bits, where the pixels name no entries.
  auto other_table = DescribeBMP({32, 3, masks}, 4, 4);
  (*other_table.get())->color_table_id = 99;
  EXPECT_FALSE(equivalent(masked, other_table));
  EXPECT_FALSE(equivalent(masked, DescribeBMP({32, 3, Masks{0xFF00, 0xFF, 0xFF0000}}, 4, 4)));
}

// The host hears of each frame as complete at both ends: its data read and its pixels drawn.
TEST(BMPData, TellsTheHostThatEachFrameIsComplete) {
  const Canvas canvas(8, 1, 1);
  auto sequence = canvas.Begin(DescribeBMP({8, 0}, 1, 1).get());
  ASSERT_EQ(sequence.Negotiate(), ResultOK);
  DecompressParamBlock params = sequence.Parameters();
  const Bytes data = {7, 0, 0, 0};
  params.data = data.data();
  params.buffer_size = static_cast<int32_t>(data.size());
  std::vector<uint16_t> completions;
  // The callback gets the list through its slot, so the vector has to outlive the call. Comparing
  // the whole list also shows that the host is told once, not once for each half.
  params.completion = {[](ResultCode, uint16_t flags, Slot list) {
                         FromSlot<std::vector<uint16_t>&>(list).push_back(flags);
                         return ResultOK;
                       },
                       ToSlot(&completions)};
  EXPECT_EQ(host::Call(sequence.Codec(), ImageCodecCalls::kDecompressBand, &params), ResultOK);
  EXPECT_EQ(completions, std::vector<uint16_t>{kCompletedAll});
  EXPECT_EQ(canvas.Pixels(), PixelValues{7});
}

// An extension that could not be fetched would make these rows run lengths, or turn them over.
TEST(BMPData, KeepsMemoryDiscipline) {
  const host::Colors colors = test::DistinctColors(4);
  const auto description = DescribeBMP({8, 0, {}, false}, 1, 2, colors);
  const auto job = [&] {
    const Canvas canvas(8, 1, 2, colors);
    // As plain rows from the top these bytes give 1 and 3. As run lengths they would be one pixel
    // of 2 and an end code, and turned over they would give 3 and 1, so a wrong reading cannot
    // pass as a success.
    const ResultCode result = canvas.Begin(description.get()).Draw(Bytes{1, 2, 0, 1, 3, 0, 0, 0});
    if (!result) {
      EXPECT_EQ(canvas.Pixels(), (PixelValues{1, 3}));
    }
    return result;
  };
  EXPECT_EQ(test::CheckMemoryDiscipline(job), "");
}

}  // namespace
}  // namespace ferrolink
