/*
 * Checks the smc decompressor by drawing frames, many of them built byte by byte, and comparing
 * the pixels with a picture worked out by hand or by a plain loop. The tests draw through a
 * DecompressionSequence, often held in Screen. It keeps the codec's colour caches from one frame
 * to the next, so the order of the Draw calls matters wherever a frame uses a stored set. The
 * options choose bands, pieces, scale and failing requests. Two tests also call the codec
 * directly, with parameter blocks that they change themselves.
 */
#include <gmock/gmock.h>

#include "host/imaging/decompression.h"
#include "host/memory/memory.h"
#include "tests/support/graphics_frames.h"
#include "tests/support/host.h"

namespace ferrolink::graphics {
namespace {

using host::DecompressionOptions;
using host::DecompressionSequence;
using host::World;
using test::Bytes;
using test::ByteWriter;
using test::GraphicsFrame;
using testing::Each;
using testing::ElementsAre;

constexpr FourCharTag kCodec = "smc "_tag;
// The bottom right element is in units of kFractOne, so its one is not kFixedOne as on the rest of
// the diagonal.
constexpr Matrix3x3 kTwice = {2 * kFixedOne, 0, 0, 0, 2 * kFixedOne, 0, 0, 0, kFractOne};

host::UniqueDescription Description(int width, int height, const host::Colors& colors = {}) {
  return host::NewDescription(kCodec, width, height, 8, colors);
}

Bytes PixelsOf(const World& world) { return {world.Bytes().begin(), world.Bytes().end()}; }

// A sequence that draws indexes as they are.
struct Screen {
  // The description is a temporary that is gone once the sequence is constructed, so nothing may
  // rely on its pointer later.
  Screen(int width, int height, const DecompressionOptions& options = {})
      : world(World::Make(8, width, height)), sequence(Description(width, height).get(), *world, options) {}

  // Empty after a failure.
  Bytes Show(const Bytes& frame) { return sequence.Draw(frame) ? Bytes() : PixelsOf(*world); }

  // Must stay declared ahead of the sequence, whose initialiser dereferences it. Members are
  // initialised in order of declaration and destroyed in reverse, so the sequence also goes before
  // the world that it draws into.
  host::UniqueWorld world;
  DecompressionSequence sequence;
};

// Row 0 has a pair whose mask picks the second colour where a bit is set (0xA is 1010, so 2, 1, 2,
// 1), a quad with two bits a pixel (0x1B is 0, 1, 2, 3, so 3, 4, 5, 6), a repeat of those two
// blocks, and an octet. Row 1 has a fill, a repeat of one block, a skip, sixteen colours as they
// are, and a pair taken by number: entry 0 holds 1 and 2 because the first op stored them.
TEST(GraphicsDecompressor, DrawsEveryKindOfBlockWrittenByHand) {
  // The octet's six bytes are three big-endian words. The top 12 bits of each are a row of pixels
  // at three bits apiece: 0x053 is 0, 1, 2, 3, so 10, 11, 12, 13. The low nibbles of the three
  // words, 5, 3 and 0, make the fourth row: 0x530 is 2, 4, 6, 0, so 12, 14, 16, 10.
  const Bytes frame =
      GraphicsFrame(ByteWriter()
                        .Add({0x80, 1, 2, 0xA5, 0x5A})
                        .Add({0xA0, 3, 4, 5, 6, 0x1B, 0xE4, 0x00, 0xFF})
                        .Add({0x40})
                        .Add({0xC0, 10, 11, 12, 13, 14, 15, 16, 17, 0x05, 0x35, 0x97, 0x73, 0x2E, 0xF0})
                        .Add({0x60, 9, 0x20, 0x00})
                        .Add({0xF0, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35})
                        .Add({0x90, 0, 0xF0, 0x01}));
  Screen screen(20, 8);
  // No op in the frame has the colour 77, so it can show only where a block was skipped.
  std::ranges::fill(screen.world->Bytes(), 77);
  // clang-format off
  EXPECT_EQ(screen.Show(frame), Bytes({
      2, 1, 2, 1,  3, 4, 5, 6,   2,  1,  2,  1,   3,  4,  5,  6,  10, 11, 12, 13,
      1, 2, 1, 2,  6, 5, 4, 3,   1,  2,  1,  2,   6,  5,  4,  3,  14, 15, 16, 17,
      1, 2, 1, 2,  3, 3, 3, 3,   1,  2,  1,  2,   3,  3,  3,  3,  11, 13, 15, 17,
      2, 1, 2, 1,  6, 6, 6, 6,   2,  1,  2,  1,   6,  6,  6,  6,  12, 14, 16, 10,

      9, 9, 9, 9,  9, 9, 9, 9,  77, 77, 77, 77,  20, 21, 22, 23,   2,  2,  2,  2,
      9, 9, 9, 9,  9, 9, 9, 9,  77, 77, 77, 77,  24, 25, 26, 27,   1,  1,  1,  1,
      9, 9, 9, 9,  9, 9, 9, 9,  77, 77, 77, 77,  28, 29, 30, 31,   1,  1,  1,  1,
      9, 9, 9, 9,  9, 9, 9, 9,  77, 77, 77, 77,  32, 33, 34, 35,   1,  1,  1,  2}));
  // clang-format on
}

// An op with a short count covers n + 1 blocks (pairs for a pair repeat), and the next op starts a new row.
TEST(GraphicsDecompressor, EachShortCountIsTheLowNibblePlusOne) {
  // kOld marks pixels that were left alone, and kBelow fills the second block row. An op that
  // covers too few or too many blocks, or takes the wrong number of bytes, disturbs the border
  // between the two rows.
  constexpr uint8_t kOld = 77, kBelow = 99;
  const struct {
    uint8_t op;
    Bytes before;                        // Ops ahead of it in its row.
    std::vector<uint8_t> before_blocks;  // Their colours.
    Bytes operands, block;               // After the op byte, and for each of its blocks.
    std::vector<uint8_t> blocks;         // The colours that each count of the op draws.
  } cases[] = {
      {0x00, {}, {}, {}, {}, {kOld}},
      {0x20, {0x60, 5}, {5}, {}, {}, {5}},
      {0x40, {0x60, 5, 0x60, 6}, {5, 6}, {}, {}, {5, 6}},
      {0x60, {}, {}, {7}, {}, {7}},
      {0x80, {}, {}, {8, 9}, {0xFF, 0xFF}, {9}},
      {0x90, {0x80, 10, 11, 0xFF, 0xFF}, {11}, {0}, {0, 0}, {10}},
      {0xA0, {}, {}, {12, 13, 14, 15}, {0xFF, 0xFF, 0xFF, 0xFF}, {15}},
      {0xB0, {0xA0, 16, 17, 18, 19, 0, 0, 0, 0}, {16}, {0}, {0x55, 0x55, 0x55, 0x55}, {17}},
      {0xC0, {}, {}, {20, 21, 22, 23, 24, 25, 26, 27}, Bytes(6, 0xFF), {27}},
      {0xD0,
       ByteWriter().Add({0xC0, 28, 29, 30, 31, 32, 33, 34, 35}).Zeros(6),
       {28},
       {0},
       Bytes(6, 0xFF),
       {35}},
      {0xE0, {}, {}, {}, Bytes(16, 36), {36}},
      {0xF0, {}, {}, {}, Bytes(16, 37), {37}},
  };
  for (const auto& c : cases) {
    for (int n = 0; n < 16; ++n) {
      SCOPED_TRACE(testing::Message() << std::hex << (c.op | n));
      std::vector<uint8_t> row = c.before_blocks;
      ByteWriter data;
      data.Add(c.before).Byte(static_cast<uint8_t>(c.op | n)).Add(c.operands);
      for (int i = 0; i <= n; ++i) {
        data.Add(c.block);
        row.insert(row.end(), c.blocks.begin(), c.blocks.end());
      }
      // The pair repeat makes the longest row: for n = 15 it has 2 + 16 * 2 = 34 blocks, so the
      // fill below gets a count byte of 33. The long form is needed there because a nibble reaches
      // only 16 blocks.
      const int blocks = static_cast<int>(row.size());
      data.Add({0x70, static_cast<uint8_t>(blocks - 1), kBelow});
      Screen screen(4 * blocks, 8);
      std::ranges::fill(screen.world->Bytes(), kOld);
      ByteWriter expected;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4 * blocks; ++x) expected.Byte(y < 4 ? row[x / 4] : kBelow);
      }
      EXPECT_EQ(screen.Show(GraphicsFrame(data.Get())), expected.Get());
    }
  }
}

TEST(GraphicsDecompressor, DrawsEachFormatItselfAtBothSizes) {
  // In 555 the first colour is 64 >> 3 = 8, 72 >> 3 = 9 and 0, which makes 0x2120. In L565 its
  // green is expected to be 19, not 72 >> 2 = 18: the lowest green bit equals the one above it.
  // The second case gives the world the same two colours in reverse, so index 0 of the frame has
  // to arrive as index 1.
  const host::Colors colors = {ColorRGB16::FromBytes(64, 72, 0), ColorRGB16::FromBytes(255, 0, 8)};
  const struct {
    PixelFormat format;
    Bytes first, second;  // The pixels of the two colours.
    host::Colors colors = {};
  } cases[] = {{8, {0}, {1}, colors},
               {8, {1}, {0}, {colors[1], colors[0]}},
               {kFormatB555, {0x21, 0x20}, {0x7C, 0x01}},
               {kFormatL555, {0x20, 0x21}, {0x01, 0x7C}},
               {kFormatL565, {0x60, 0x42}, {0x01, 0xF8}},
               {kFormatARGB, {255, 64, 72, 0}, {255, 255, 0, 8}},
               {kFormatABGR, {255, 0, 72, 64}, {255, 8, 0, 255}},
               {kFormatBGRA, {0, 72, 64, 255}, {8, 0, 255, 255}},
               {kFormatRGBA, {64, 72, 0, 255}, {255, 0, 8, 255}}};
  for (const auto& c : cases) {
    for (const int scale : {1, 2}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.format << " x" << scale);
      const auto world = World::Make(c.format, 4 * scale, 4 * scale, c.colors);
      DecompressionSequence sequence(Description(4, 4, colors).get(), *world,
                                     {.matrix = scale == 2 ? kTwice : kIdentityMatrix});
      // 0x84, 0x21 is 1000 0100 0010 0001. Each row has one bit set, a pixel further right than in
      // the row above, which puts the second colour on the diagonal.
      ASSERT_EQ(sequence.Draw(GraphicsFrame({0x80, 0, 1, 0x84, 0x21})), ResultOK);
      EXPECT_TRUE(sequence.DrawsDirectly());
      ByteWriter diagonal;
      for (int y = 0; y < 4 * scale; ++y) {
        for (int x = 0; x < 4 * scale; ++x) diagonal.Add(x / scale == y / scale ? c.second : c.first);
      }
      EXPECT_EQ(PixelsOf(*world), diagonal.Get());
    }
  }
}

TEST(GraphicsDecompressor, AsksForWholeBlocksAndForAFormatThatItHas) {
  for (const PixelFormat format : {kFormatBGRA, kFormatRGB, PixelFormat{40}}) {
    const auto world = World::Make(format, 33, 10);
    DecompressionSequence sequence(host::NewDescription(kCodec, 33, 10, 40).get(), *world);
    // 0x68 fills 9 blocks. A width of 33 takes 9 blocks, or 36 pixels, and a height of 10 takes 3
    // block rows, or 12 lines, hence the margins of 3 and 2 below.
    ASSERT_EQ(sequence.Draw(GraphicsFrame({0x68, 7, 0x68, 7, 0x68, 7})), ResultOK) << format;
    EXPECT_THAT(world->ToRGB(), Each(7));
    EXPECT_EQ(sequence.Capabilities().extend_width, 3);
    EXPECT_EQ(sequence.Capabilities().extend_height, 2);
  }
  // The margin below takes the part shown to a block boundary of the picture, so it counts from the top of
  // the picture, not of the part, and may stop short of the picture's bottom. The margin at the right is for
  // the whole width, as every block row is. Double size is offered only without unit scale.
  const auto codec = test::Open(kImageDecompressorType, kCodec);
  const auto description = host::NewDescription(kCodec, 33, 10, 40);
  const auto world = World::Make(kFormatBGRA, 36, 12);
  for (const auto& [matrix_flags, flags] :
       {std::pair<uint8_t, uint32_t>{0, 0x200}, {0x80, 0x201}, {0xC0, 0x200}}) {
    CodecCapsRecord caps = {};
    DecompressParamBlock params = {.description = description.get(),
                                   .capabilities = &caps,
                                   .destination = world->Map(),
                                   .source_rect = Rect16{2, 0, 5, 30},
                                   .matrix_flags = matrix_flags};
    ASSERT_EQ(host::Call(codec.get(), BaseCodecCalls::kNegotiateDestination, &params), ResultOK);
    EXPECT_EQ(caps.flags, flags);
    EXPECT_EQ(std::tuple(caps.wanted_pixel_size, caps.extend_width, caps.extend_height, caps.band_minimum,
                         caps.band_increment),
              std::tuple(0, 3, 3, 4, 4));
  }
  // A destination that it cannot draw is offered each size that it can.
  for (const auto& [format, listed] :
       {std::pair<PixelFormat, std::vector<PixelFormat>>{kFormatBGRA, {kFormatBGRA}},
        {kFormatRGB, {8, 16, 32}}}) {
    const auto other = World::Make(format, 36, 12);
    CodecCapsRecord caps = {};
    DecompressParamBlock params = {
        .description = description.get(), .capabilities = &caps, .destination = other->Map()};
    ASSERT_EQ(host::Call(codec.get(), BaseCodecCalls::kNegotiateDestination, &params), ResultOK);
    std::vector<PixelFormat> offered;
    // wanted_formats points to the pointer to the list, and a zero format ends the list.
    for (const PixelFormat* entry = *params.wanted_formats; *entry != 0; ++entry) offered.push_back(*entry);
    EXPECT_EQ(offered, listed) << format;
  }
}

TEST(GraphicsDecompressor, LongCountsReach256) {
  // In the long ops the count is the next byte plus one, and the low nibble has no say: 0x7F still
  // fills 256 blocks. The row has 256 blocks of colour 1, 256 skipped, 1 + 256 of colour 2, and 1
  // + 2 * 256 from the last fill and its pair repeat, 1282 in all.
  const Bytes frame = GraphicsFrame({0x7F, 0xFF, 1, 0x10, 0xFF, 0x60, 2, 0x30, 0xFF, 0x60, 3, 0x50, 0xFF});
  Bytes line(4 * 256, 1);
  // The skipped blocks keep the zeros that the world starts with.
  line.resize(4 * 512, 0);
  line.resize(4 * 769, 2);
  // The pair repeated is the last two blocks before the op, a 2 and a 3. After the single 3 the
  // row therefore goes on with 2, 3, 2, 3.
  for (int block = 0; block < 513; ++block) line.insert(line.end(), 4, 3 - block % 2);
  EXPECT_EQ(Screen(4 * 1282, 4).Show(frame), ByteWriter().Add(line).Add(line).Add(line).Add(line).Get());
}

TEST(GraphicsDecompressor, CachesLastAcrossFramesAndOnlyTheFlagsRewindThem) {
  // Stores the pair of `color` and 0 in the next entry. The mask is 0, so the whole block shows
  // `color`.
  const auto inline_pair = [](uint8_t color, uint8_t flags) {
    return GraphicsFrame({0x80, color, 0, 0, 0}, flags);
  };
  // Stores nothing and rewinds nothing. It shows the first colour of the entry with this number.
  const auto entry = [](uint8_t number) { return GraphicsFrame({0x90, number, 0, 0}, 0); };
  const host::StrictMemory junk_in_new_blocks;
  Screen screen(4, 4);
  screen.Show(inline_pair(5, 0x80));
  // No frame has stored entry 200. It must read as zeros although new memory holds junk, so the
  // codec has to clear its caches itself.
  EXPECT_EQ(screen.Show(entry(200)), Bytes(16, 0));
  // 0x20 does not rewind: this pair goes to entry 1, and entry 0 keeps its 5.
  screen.Show(inline_pair(6, 0x20));
  EXPECT_EQ(screen.Show(entry(0)), Bytes(16, 5));
  for (const uint8_t flag : {0x40, 0x80}) {
    screen.Show(inline_pair(flag, flag));
    EXPECT_EQ(screen.Show(entry(0)), Bytes(16, flag));
    // A rewind moves only the place of the next store. Entry 1 still has the 6 from before it.
    EXPECT_EQ(screen.Show(entry(1)), Bytes(16, 6));
  }
}

// Large enough for each cache to wrap around.
TEST(GraphicsDecompressor, BandsPiecesAndAnExtensionChangeNoPixel) {
  constexpr int kWidth = 640, kHeight = 480;
  test::Random random;
  const test::GraphicsBlocks coded = test::RandomGraphicsBlocks(random, kWidth / 4, kHeight / 4);
  Bytes expected(kWidth * kHeight);
  coded.Apply(expected.data(), kWidth);
  // The extension's length counts its own 4 bytes, hence 4 + 150. The noise after it must be
  // stepped over and not taken for ops.
  const Bytes frame = GraphicsFrame(ByteWriter().Big32(4 + 150).Add(random.Noise(150)).Add(coded.data), 0x90);

  // Bands of 28 lines are 7 block rows, and 480 is 17 * 28 + 4, so the last band is shorter than
  // the others. Pieces of 7 bytes are smaller than the data of one block of sixteen colours, so an
  // op can be split between pieces.
  const DecompressionOptions ways[] = {
      {}, {.band_height = 28}, {.piece_bytes = 64}, {.band_height = 4, .piece_bytes = 7}};
  for (const DecompressionOptions& way : ways) {
    // A plain comparison keeps a failure from printing 307200 pixels twice.
    EXPECT_TRUE(Screen(kWidth, kHeight, way).Show(frame) == expected)
        << way.band_height << " " << way.piece_bytes;
  }
  Screen unsized(kWidth, kHeight);
  // Only a pointer is passed, so the end of the data has to come from the frame's header.
  ASSERT_EQ(unsized.sequence.DrawUnsized(frame.data()), ResultOK);
  EXPECT_TRUE(PixelsOf(*unsized.world) == expected);
}

TEST(GraphicsDecompressor, RowsAboveTheFirstBandAreParsedForTheirSets) {
  // Only the third block row is shown. It uses entry 1, which the second row stores, and its mask
  // of ones picks the second colour, 4. If the rows above were passed over unread, the entry would
  // not hold 3 and 4.
  const Bytes frame = GraphicsFrame({0x80, 1, 2, 0, 0, 0x80, 3, 4, 0, 0, 0x90, 1, 0xFF, 0xFF});
  for (const int piece_bytes : {0, 16}) {
    Screen screen(4, 12, {.source_rect = Rect16{8, 0, 12, 4}, .piece_bytes = piece_bytes});
    EXPECT_EQ(screen.Show(frame), ByteWriter().Zeros(32).Add(Bytes(16, 4)).Get());
    EXPECT_EQ(screen.sequence.Parameters().start_line, 8);
  }
}

TEST(GraphicsDecompressor, LoadsABlockRowAtATimeAndKeepsWhatCameBeforeAFailure) {
  const Bytes frame = GraphicsFrame({0x6F, 1, 0x6F, 2});
  std::vector<Fixed16> fractions;
  // Answers each update with an abort. Draw is still expected to succeed, so this answer must not
  // count as a failure of the frame.
  const auto note = [&](ProgressMessage message, Fixed16 fraction) {
    if (message == kProgressUpdate) fractions.push_back(fraction);
    return message == kProgressUpdate ? ErrAborted : ResultOK;
  };
  Screen screen(64, 8, {.piece_bytes = 4, .progress = note});
  EXPECT_EQ(screen.sequence.Draw(frame), ResultOK);
  // The first request is for the header alone and the other two are for one block row each. 276
  // bytes leave room for a row at its largest: 16 blocks, each with an op and 16 colours, are 272
  // bytes.
  EXPECT_THAT(screen.sequence.Pieces()->Requests(), ElementsAre(4, 276, 276));
  EXPECT_THAT(fractions, ElementsAre(kFixedOne / 2, kFixedOne));

  // The third request is the one for the second block row. The 256 pixels of the first row are
  // already drawn and stay, and the rest keep their zeros.
  Screen failing(64, 8, {.piece_bytes = 4, .failing_request = 3});
  EXPECT_EQ(failing.sequence.Draw(frame), ErrDataProcFailed);
  EXPECT_EQ(PixelsOf(*failing.world), ByteWriter().Add(Bytes(256, 1)).Zeros(256).Get());
}

TEST(GraphicsDecompressor, AQueuedFrameFindsTheCachesAsTheFramesBeforeLeftThem) {
  // The first two frames each store a pair in entry 0, draw the first block and skip the second.
  // The third frame skips the first block and draws the second from entry 0, with the second
  // colour. It gives 4 only if both frames before it have run; after the first alone it would give
  // 2.
  const Bytes frames[] = {GraphicsFrame({0x80, 1, 2, 0, 0, 0x00}), GraphicsFrame({0x80, 3, 4, 0, 0, 0x00}),
                          GraphicsFrame({0x00, 0x90, 0, 0xFF, 0xFF}, 0)};
  const host::StrictMemory memory;
  Screen screen(8, 4);
  for (const Bytes& frame : frames) ASSERT_EQ(screen.sequence.Queue(frame), ResultOK);
  // Makes sure that frames are really waiting. Had they been drawn at once, the test would say
  // nothing about queued ones.
  EXPECT_TRUE(screen.sequence.Busy());
  host::BeginAllocation();
  ASSERT_EQ(screen.sequence.Flush(), ResultOK);
  EXPECT_THAT(screen.world->Row(3), ElementsAre(3, 3, 3, 3, 4, 4, 4, 4));
}

TEST(GraphicsDecompressor, FollowsAChangeOfScaleWithItsCachesIntact) {
  const auto world = World::Make(8, 8, 8);
  DecompressionSequence sequence(Description(4, 4).get(), *world, {.matrix = kTwice});
  ASSERT_EQ(sequence.Draw(GraphicsFrame({0x80, 1, 2, 0, 0})), ResultOK);
  // The first frame covered all 8 by 8 pixels, and the next one covers 4 by 4 of them. It has no
  // rewind flag and draws from entry 0, so caches that were set up anew for the new scale would
  // have lost the pair 1, 2.
  sequence.SetMatrix(kIdentityMatrix);
  ASSERT_EQ(sequence.Draw(GraphicsFrame({0x90, 0, 0xFF, 0xFF}, 0)), ResultOK);
  EXPECT_THAT(world->Row(3), ElementsAre(2, 2, 2, 2, 1, 1, 1, 1));
  EXPECT_THAT(world->Row(4), Each(1));
}

TEST(GraphicsDecompressor, DamageIsAnErrorAndLeavesTheSequenceUsable) {
  // An extension of 4 bytes is just its own length field, the least that it can be.
  const Bytes sound = GraphicsFrame(ByteWriter().Big32(4).Add({0x60, 1, 0x70, 0, 1}), 0x90);
  for (const DecompressionOptions& way : {DecompressionOptions{}, {.band_height = 4}}) {
    Screen screen(4, 8, way);
    for (size_t length = 1; length < sound.size(); ++length) {
      EXPECT_EQ(screen.sequence.Draw(Bytes(sound.begin(), sound.begin() + length)), ErrBadCompressedData)
          << length;
    }
    // 0 and 3 are less than the length field itself. 10 reaches past the 8 bytes that follow the
    // header, and 0xFFFFFFFF would wrap around if it were added to an offset in 32 bits.
    for (const uint32_t extension : {0u, 3u, 10u, 0xFFFFFFFFu}) {
      const Bytes frame = GraphicsFrame(ByteWriter().Big32(extension).Add({0x60, 1, 0x60, 1}), 0x90);
      EXPECT_EQ(screen.sequence.Draw(frame), ErrBadCompressedData) << extension;
    }
    EXPECT_EQ(screen.Show(sound), Bytes(32, 1));
  }
}

// Bytes that a frame claims and does not hold are missing, however the frame arrives.
TEST(GraphicsDecompressor, ACutFrameFailsAlikeWholeAndInPieces) {
  const Bytes frame = GraphicsFrame({0x61, 5, 0x81, 1, 2, 0xA5, 0x5A, 0x0F, 0xF0});
  for (size_t length = 1; length < frame.size(); ++length) {
    for (const bool length_fits : {false, true}) {
      const Bytes cut = test::CutFrame(frame, length, length_fits);
      SCOPED_TRACE(testing::Message() << length << (length_fits ? " fitted" : ""));
      Screen whole(8, 8), pieces(8, 8, {.piece_bytes = 4});
      EXPECT_EQ(whole.sequence.Draw(cut), ErrBadCompressedData);
      EXPECT_EQ(pieces.sequence.Draw(cut), ErrBadCompressedData);
      // A failed frame may leave some blocks drawn, but which ones must not depend on how the data
      // arrived.
      EXPECT_EQ(PixelsOf(*pieces.world), PixelsOf(*whole.world));
    }
  }
}

TEST(GraphicsDecompressor, KeepsItsMemoryInOrderWholeAndInPieces) {
  const Bytes frame = GraphicsFrame({0x61, 5, 0x81, 1, 2, 0xA5, 0x5A, 0x0F, 0xF0});
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              Screen whole(8, 8), pieces(8, 8, {.piece_bytes = 4});
              if (const ResultCode error = whole.sequence.Draw(frame)) return error;
              if (const ResultCode error = pieces.sequence.Draw(frame)) return error;
              EXPECT_EQ(PixelsOf(*pieces.world), PixelsOf(*whole.world));
              const ResultCode cut = pieces.sequence.Draw(test::CutFrame(frame, frame.size() - 2, false));
              // The cut frame is meant to fail, so ErrBadCompressedData becomes success for the
              // checker. Another error is passed on as it is, and a cut frame that draws without
              // an error becomes ErrCodecFailed.
              return cut == ErrBadCompressedData ? ResultOK : cut ? cut : ErrCodecFailed;
            }),
            "");
}

// In pieces the description gives the size.
TEST(GraphicsDecompressor, TheHeadersLengthEndsTheDataOnlyWhereNoSizeIsGiven) {
  // The header claims 7 of the 8 bytes. To a reader that goes by it, the second fill has no
  // colour.
  const Bytes understated = {0x80, 0, 0, 7, 0x60, 1, 0x60, 1};
  EXPECT_EQ(Screen(4, 8).sequence.Draw(understated), ResultOK);
  EXPECT_EQ(Screen(4, 8).sequence.DrawUnsized(understated.data()), ErrBadCompressedData);
  EXPECT_EQ(Screen(4, 8, {.piece_bytes = 8}).sequence.Draw(understated), ResultOK);
}

// The host never asks for these, so the test stands in its place.
TEST(GraphicsDecompressor, RefusesABandThatItCannotDrawOrThatDoesNotFit) {
  const Bytes frame = GraphicsFrame({0x60, 1});
  Screen screen(4, 4);
  ASSERT_EQ(screen.sequence.Draw(frame), ResultOK);
  // Starts from the parameters of the frame that was just drawn, so a refusal can only come from
  // the one thing that `change` alters. Parameters are copied, and the sequence keeps its own.
  const auto prepare = [&](auto change) {
    DecompressParamBlock params = screen.sequence.Parameters();
    change(params);
    uint64_t record[16] = {};
    BandDrawRecord band = {.data = frame.data(), .frame_record = record};
    return host::Call(screen.sequence.Codec(), BaseCodecCalls::kPrepareBand, &params, &band, 0);
  };
  EXPECT_EQ(prepare([](auto& params) { params.destination.pixel_format = 0; }), ErrCodecFailed);
  // At double size the picture needs 8 by 8 pixels, and there are 4 by 4.
  EXPECT_EQ(prepare([](auto& params) { params.matrix_flags = kMatrixDoubleSize; }), ErrBadParameter);
  EXPECT_EQ(prepare([](auto& params) { params.stop_line = 8; }), ErrBadParameter);
  EXPECT_EQ(screen.sequence.Draw(frame), ResultOK);

  // The last block row of a picture 3 lines high may be asked for whole, margin and all, in 3 lines of room.
  Screen short_one(4, 3);
  ASSERT_EQ(short_one.sequence.Draw(frame), ResultOK);
  DecompressParamBlock params = short_one.sequence.Parameters();
  params.destination_rect = Rect16::OfSize(4, 3);
  uint64_t record[16] = {};
  // 3 lines round up to one block row of 4, so 4 is accepted. A stop at 5 would reach into a
  // second block row.
  for (const auto& [stop_line, result] : {std::pair{4, ResultOK}, {5, ErrBadParameter}}) {
    params.stop_line = stop_line;
    BandDrawRecord band = {.data = frame.data(), .frame_record = record};
    EXPECT_EQ(host::Call(short_one.sequence.Codec(), BaseCodecCalls::kPrepareBand, &params, &band, 0), result)
        << stop_line;
  }
}

}  // namespace
}  // namespace ferrolink::graphics
