/*
 * Codes small painted 8-bit pictures and compares the frames byte by byte with ones assembled by
 * hand, or decodes them again and compares the pixels. A paint function becomes a picture, a
 * CompressionSequence codes it, and its frame is copied out as plain bytes. A sequence remembers
 * the last picture, so tests of difference frames first code a key frame on the same sequence.
 * Other tests call the codec directly through a parameter block, or make buffers, flushes and
 * allocations fail to see which error comes back.
 */
#include <gmock/gmock.h>

#include "host/imaging/compression.h"
#include "host/imaging/decompression.h"
#include "host/memory/memory.h"
#include "tests/support/graphics_frames.h"
#include "tests/support/host.h"

namespace ferrolink::graphics {
namespace {

using host::CompressionOptions;
using host::CompressionSequence;
using host::FrameKind;
using host::World;
using test::Bytes;
using test::ByteWriter;
using test::GraphicsFrame;

using Paint = std::function<int(int x, int y)>;

// As grey, so that no two indexes look the same.
host::UniqueDescription Description(int width, int height) {
  return host::NewDescription("smc "_tag, width, height, 40);
}

// Calls `paint` exactly once per pixel, row by row, so a paint may draw random numbers. Values are
// stored modulo 256.
host::UniqueWorld Painted(int width, int height, const Paint& paint) {
  auto picture = World::Make(40, width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = picture->Row(y).data();
    for (int x = 0; x < width; ++x) row[x] = paint(x, y);
  }
  return picture;
}

// Each block is its colours over and over.
Paint Blocks(int per_row, const std::vector<Bytes>& blocks) {
  // Captured by value, so the paint does not depend on how long the caller's list lives. Blocks
  // count left to right and then down, so `per_row` must be the width rounded up to whole blocks.
  // Both lists wrap around: {1, 2} paints rows of 1 2 1 2, and {1, 2, 3, 3} rows of 1 2 3 3.
  return [=](int x, int y) {
    const Bytes& colors = blocks[(y / 4 * per_row + x / 4) % blocks.size()];
    return colors[(y % 4 * 4 + x % 4) % colors.size()];
  };
}

// Within a block x * 4 + y takes 16 consecutive values, which stay distinct modulo 251, so a whole
// block has sixteen colours.
int AllDifferent(int x, int y) { return (x * 4 + y) % 251; }

// Bytes that one row of blocks may need when its blocks all take 16 bytes. A width of 8 gives 2 *
// 16 + 0 + 1 = 33, and the tests below see 32 refused for that width.
int SmallestBuffer(int width) { return (width + 3) / 4 * 16 + (width + 3) / 64 + 1; }

// Empty after a failure.
Bytes Coded(CompressionSequence& sequence, const World& picture, FrameKind kind = FrameKind::kKey) {
  // A frame has a header of 4 bytes, so an empty result cannot be mistaken for a coded picture.
  if (sequence.Compress(picture.View(), kind)) return {};
  return {sequence.Frame().begin(), sequence.Frame().end()};
}

Bytes Coded(int width, int height, const Paint& paint, const CompressionOptions& options = {}) {
  // The description is gone at the end of this statement, so the constructor has to take from it
  // what it needs.
  CompressionSequence sequence(Description(width, height).get(), options);
  return Coded(sequence, *Painted(width, height, paint));
}

TEST(GraphicsCompressor, WritesTheRunsWorkedOutByHand) {
  // Sixteen blocks in one run: 0x8F holds the count less one in its low digit. With the set {1,
  // 2}, a block of 1 2 1 2 has the bits 0101 in each row, hence 0x55, and its mirror image {2, 1}
  // has 0xAA.
  ByteWriter alternating = ByteWriter().Add({0x8F, 1, 2});
  for (int i = 0; i < 8; ++i) alternating.Add({0x55, 0x55, 0xAA, 0xAA});
  // An op's low digit is the number of blocks less one, so 0x62, 9 fills three blocks with 9.
  // Where a count byte follows, that holds the number less one: 273 blocks are 0xFF for 256 and 16
  // for 17.
  const struct {
    const char* what;
    int width, height;
    // Colours that fall outside the picture are never painted. In the case that is 5 wide, {7, 1,
    // 2, 3} shows just its first column, so that block is a plain fill with 7.
    std::vector<Bytes> blocks;
    // Indexes are packed from the highest bits down: 1 2 3 3 with the set 1 2 3 is 00 01 10 10, or
    // 0x1A. With eight colours a row takes 12 bits. The first three rows are the upper 12 bits of
    // three 16-bit words, and the fourth is spread over their low digits: 0x053, 0x977, 0x053 and
    // 0x977 become 0539 9777 0537.
    Bytes data;
    // In the expected frames of these tests 0x80 is missing where blocks are skipped and 0x20
    // where blocks are repeated, while 0x40 marks a frame that was compared with a previous one.
    uint8_t flags = 0xA0;
  } cases[] = {
      {"fills", 16, 4, {{9}, {9}, {9}, {8}}, {0x62, 9, 0x60, 8}},
      {"long fills", 4 * 273, 4, {{9}}, {0x70, 0xFF, 9, 0x70, 16, 9}},
      {"repeats", 4 * 274, 4, {{1, 2}}, {0x80, 1, 2, 0x55, 0x55, 0x30, 0xFF, 0x30, 16}, 0x80},
      {"no repeat across rows", 4, 8, {{1, 2}}, {0x80, 1, 2, 0x55, 0x55, 0x90, 0, 0x55, 0x55}},
      {"sixteen to a run, then the pair from the cache in its order",
       4 * 17,
       4,
       {{1, 2}, {2, 1}},
       alternating.Add({0x90, 0, 0x55, 0x55})},
      {"a run gathers colours",
       8,
       4,
       {{1, 2, 3, 3}, {4, 2, 1, 1}},
       {0xA1, 1, 2, 3, 4, 0x1A, 0x1A, 0x1A, 0x1A, 0xD0, 0xD0, 0xD0, 0xD0}},
      {"an entry takes a colour into its spare byte",
       4,
       8,
       {{1, 2, 3, 3}, {4, 3, 2, 1}},
       {0xA0, 1, 2, 3, 4, 0x1A, 0x1A, 0x1A, 0x1A, 0xB0, 0, 0xE4, 0xE4, 0xE4, 0xE4}},
      {"spare bytes are defined",
       4,
       4,
       {{1, 2, 3, 4, 5, 5, 5, 5}},
       {0xC0, 1, 2, 3, 4, 5, 0, 0, 0, 0x05, 0x39, 0x92, 0x42, 0x05, 0x34}},
      {"eight colours",
       4,
       4,
       {{1, 2, 3, 4, 5, 6, 7, 8}},
       {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0x05, 0x39, 0x97, 0x77, 0x05, 0x37}},
      {"nine colours",
       4,
       4,
       {{1, 2, 3, 4, 5, 6, 7, 8, 9}},
       {0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7}},
      {"a cut block is a run of its own", 5, 4, {{7}, {7, 1, 2, 3}}, {0x60, 7, 0x60, 7}},
      {"and no copy of the block on its left",
       6,
       4,
       {{1, 2, 1, 1}},
       {0x80, 1, 2, 0x44, 0x44, 0x90, 0, 0x44, 0x44}},
      {"rows below the picture have number 0",
       4,
       6,
       {{1, 2}, {2, 1}},
       {0x80, 1, 2, 0x55, 0x55, 0x90, 0, 0xAA, 0x00}},
      {"pixels outside are the block's first",
       3,
       3,
       {{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}},
       {0xE0, 1, 2, 3, 1, 4, 5, 6, 1, 7, 8, 9, 1, 1, 1, 1, 1}},
  };
  // Must live through the whole loop. The zeros expected after a set of five colours have to be
  // written by the compressor, whatever its memory held before.
  const host::StrictMemory junk_in_new_blocks;
  for (const auto& c : cases) {
    EXPECT_EQ(Coded(c.width, c.height, Blocks((c.width + 3) / 4, c.blocks)), GraphicsFrame(c.data, c.flags))
        << c.what;
  }
}

TEST(GraphicsCompressor, ASetThatHasBeenFlushedTakesNoMoreColours) {
  // 17 bytes hold just one row of this width, so the first set has been sent by the time the
  // second block brings colour 4. The block therefore gets a full new set instead of filling the
  // spare byte of entry 0. The third block can still use entry 0 as it was sent: 3 2 1 1 is 10 01
  // 00 00, or 0x90.
  EXPECT_EQ(Coded(4, 12, Blocks(1, {{1, 2, 3, 3}, {4, 3, 2, 1}, {3, 2, 1, 1}}), {.flush_buffer_bytes = 17}),
            GraphicsFrame({0xA0, 1, 2,    3,    0,    0x1A, 0x1A, 0x1A, 0x1A,  //
                           0xA0, 4, 3,    2,    1,    0x1B, 0x1B, 0x1B, 0x1B,  //
                           0xB0, 0, 0x90, 0x90, 0x90, 0x90},
                          0xA0));
}

// The changed blocks lie to the right of the unchanged ones. A height of 3 cuts all blocks at the
// bottom, which does not end a run: 0x63 still fills four. Similarity is 255 times the unchanged
// share, so one block in four gives 63.75, but one in 257, which would be 255 / 257, is expected
// as a full 1.
TEST(GraphicsCompressor, SkipsWhatIsUnchangedAndTellsHowMuchThatIs) {
  const struct {
    int blocks, unchanged;
    Bytes data;
    uint8_t flags;
    Fixed16 similarity;
  } cases[] = {{4, 0, {0x63, 2}, 0xE0, 0},
               {4, 1, {0x00, 0x62, 2}, 0x60, 255 * kFixedOne / 4},
               {17, 17, {0x10, 0x10}, 0x60, 255 * kFixedOne},
               {257, 1, {0x00, 0x70, 0xFF, 2}, 0x60, kFixedOne}};
  for (const auto& c : cases) {
    const int width = 4 * c.blocks;
    CompressionSequence sequence(Description(width, 3).get());
    // The frame itself is dropped. Coding it gives the sequence the picture that the next one is
    // compared with.
    Coded(sequence, *Painted(width, 3, [](int, int) { return 1; }));
    const auto next = Painted(width, 3, [&](int x, int) { return x < 4 * c.unchanged ? 1 : 2; });
    EXPECT_EQ(Coded(sequence, *next, FrameKind::kDifference), GraphicsFrame(c.data, c.flags));
    EXPECT_EQ(sequence.Similarity(), c.similarity);
    EXPECT_EQ((*sequence.Description())->data_size, std::ssize(c.data) + 4);
  }
}

// The destination may show something else where a block was skipped, so the block after it is never coded as
// its copy. The one after that can be.
TEST(GraphicsCompressor, RepeatsOnlyABlockThatWasCoded) {
  CompressionSequence sequence(Description(12, 4).get());
  Coded(sequence, *Painted(12, 4, Blocks(3, {{1, 2}, {5}, {3, 4}})));
  // The first block is unchanged and skipped (0x00), the second is written out although it equals
  // the first, and the third repeats the second (0x20).
  EXPECT_EQ(Coded(sequence, *Painted(12, 4, Blocks(3, {{1, 2}})), FrameKind::kDifference),
            GraphicsFrame({0x00, 0x80, 1, 2, 0x55, 0x55, 0x20}, 0x40));
}

// Bands of whole block rows, from pixels of 8 bits alone, and a key frame unless a temporal quality is given.
TEST(GraphicsCompressor, AsksForBandsOfBlocksAndIndexesOfEightBits) {
  const auto codec = test::Open(kImageCompressorType, "smc "_tag);
  const auto description = Description(4, 4);
  // 64 bytes are enough for 4 x 4 pixels of 32 bits, which the refusals below need. At 8 bits just
  // the first 16 are read.
  Bytes pixels(64), out(64);
  CodecCapsRecord caps = {};
  // One block of parameters serves all the calls below, so each step has to undo what would
  // disturb the next.
  CompressParamBlock params = {
      .description = description.get(),
      .data = out.data(),
      .buffer_size = static_cast<int32_t>(out.size()),
      .stop_line = 4,
      .conditions = kConditionFirstBand | kConditionLastBand,
      .capabilities = &caps,
      .source = host::PixelMapOf({pixels.data(), 4, Rect16::OfSize(4, 4), 8}),
  };
  ASSERT_EQ(host::Call(codec.get(), ImageCodecCalls::kCheckCompressRequest, &params), ResultOK);
  EXPECT_EQ(std::tuple(caps.wanted_pixel_size, caps.band_minimum, caps.band_increment), std::tuple(40, 4, 4));
  ASSERT_EQ(host::Call(codec.get(), ImageCodecCalls::kCompressBand, &params), ResultOK);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), GraphicsFrame({0x60, 0}, 0xA0));
  // A previous frame is not compared with at a temporal quality of 0.
  params.previous = params.source;
  ASSERT_EQ(host::Call(codec.get(), ImageCodecCalls::kCompressBand, &params), ResultOK);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), GraphicsFrame({0x60, 0}, 0xA0));
  // With temporal quality it is, and then it must have 8 bits too.
  params.temporal_quality = kQualityNormal;
  ASSERT_EQ(host::Call(codec.get(), ImageCodecCalls::kCompressBand, &params), ResultOK);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), GraphicsFrame({0x00}, 0x60));
  params.previous = host::PixelMapOf({pixels.data(), 16, Rect16::OfSize(4, 4), 32});
  EXPECT_EQ(host::Call(codec.get(), ImageCodecCalls::kCompressBand, &params), ErrBadParameter);
  // Otherwise the 32-bit previous frame could cause the next errors, and the checks would prove
  // nothing about their own causes.
  params.temporal_quality = 0;
  // A band that starts inside a block row, and a flush procedure with no buffer, are refused.
  params.start_line = 2;
  EXPECT_EQ(host::Call(codec.get(), ImageCodecCalls::kCompressBand, &params), ErrBadParameter);
  params.start_line = 0;
  host::PieceCollector pieces;
  params.flush = pieces.Procedure();
  params.buffer_size = 0;
  EXPECT_EQ(host::Call(codec.get(), ImageCodecCalls::kCompressBand, &params), ErrDataProcFailed);
  // The error must come before any data is handed on.
  EXPECT_EQ(pieces.Calls(), 0u);
  params.flush = {};
  params.buffer_size = static_cast<int32_t>(out.size());
  params.source = host::PixelMapOf({pixels.data(), 16, Rect16::OfSize(4, 4), 32});
  EXPECT_EQ(host::Call(codec.get(), ImageCodecCalls::kCompressBand, &params), ErrBadParameter);
}

// Codes the picture, then a difference frame with stripes of it changed, and draws both.
ResultCode RoundTrip(int width, int height, const Paint& paint, const CompressionOptions& options) {
  const auto description = Description(width, height);
  const auto picture = Painted(width, height, paint);
  // Never cleared between the two frames, so blocks skipped in the second must still show what the
  // first one drew.
  const auto shown = World::Make(40, width, height);
  CompressionSequence compressor(description.get(), options);
  host::DecompressionSequence decompressor(description.get(), *shown);
  for (const FrameKind kind : {FrameKind::kKey, FrameKind::kDifference}) {
    // Errors are returned for the caller to judge, while wrong pixels or a wrong length in the
    // header fail the test right here.
    if (const ResultCode error = compressor.Compress(picture->View(), kind)) return error;
    if (const ResultCode error = decompressor.Draw(compressor.Frame())) return error;
    EXPECT_TRUE(std::ranges::equal(shown->Bytes(), picture->Bytes()));
    EXPECT_EQ(LoadBig24(&compressor.Frame()[1]), compressor.Frame().size());
    for (int y = 0; y < height; ++y) {
      // Rows with y % 3 == 0 keep their pixels, as the mask is 0. In the others one pixel in 23
      // changes, shifted by up to two columns from one block row to the next. At a width of 203,
      // row 5 changes x = 201, 178 and so on by 2.
      for (int x = width - 1 - y / 4 % 3; x >= 0; x -= 23) picture->Row(y)[x] ^= y % 3;
    }
  }
  return ResultOK;
}

TEST(GraphicsCompressor, LosesNothing) {
  test::Random random;
  const struct {
    const char* what;
    Paint paint;
  } pictures[] = {
      {"flat", [](int x, int y) { return x / 50 + y / 30; }},
      {"dithered", [](int x, int y) { return test::DitheredGradientIndex(x, y, 203, 127); }},
      {"noise", [&](int, int) { return random.Below(256); }},
      {"over 300 sets of each size",
       [&](int x, int y) {
         // 51 is the number of blocks per row at a width of 203. Block 5 picks 3 + 5 % 7 / 4 = 4
         // colours, from 5 to 8. Blocks 241 apart share their first colour but not block % 4, and
         // the step grows every 482 blocks, so sets keep differing.
         const int block = x / 4 + y / 4 * 51, colors[] = {2, 3 + block % 7 / 4, 5 + block % 7 / 2, 9};
         return (block % 241 + random.Below(colors[block % 4]) * (1 + block / 482)) % 256;
       }},
  };
  for (const auto& [what, paint] : pictures) {
    // 6 x 9 and 203 x 127 cut blocks at the right and at the bottom, and 1 x 1 has a single pixel
    // in its block.
    for (const auto& [width, height] : {std::pair{1, 1}, {6, 9}, {64, 10}, {203, 127}}) {
      const CompressionOptions ways[] = {{},
                                         {.band_height = 8},
                                         {.flush_buffer_bytes = SmallestBuffer(width)},
                                         {.band_height = 24, .flush_buffer_bytes = 2000}};
      for (const CompressionOptions& way : ways) {
        SCOPED_TRACE(testing::Message()
                     << what << " " << width << " " << way.band_height << " " << way.flush_buffer_bytes);
        EXPECT_EQ(RoundTrip(width, height, paint, way), ResultOK);
      }
    }
  }
}

TEST(GraphicsCompressor, TheSamePictureGivesTheSameBytesWhateverCameBefore) {
  const auto gradient = [](int x, int y) { return test::DitheredGradientIndex(x, y, 90, 50); };
  CompressionSequence used(Description(90, 50).get(), {.band_height = 12});
  // A failed first picture would leave the sequence unused and the comparison below without
  // meaning. The bands of 12 rows must not show in the bytes either.
  ASSERT_FALSE(Coded(used, *Painted(90, 50, [&](int x, int y) { return gradient(x, y) + x % 2; })).empty());
  EXPECT_EQ(Coded(used, *Painted(90, 50, gradient)), Coded(90, 50, gradient));
}

// Three columns are enough for a cut block to need sixteen-colour coding.
TEST(GraphicsCompressor, NoRowOutgrowsTheWorstCase) {
  for (const int blocks : {1, 2, 15, 16, 17, 18, 33}) {
    // One column short of whole blocks, so the last block is cut. For one block the expected size
    // is 4 + 2 * 17 = 38.
    const int width = 4 * blocks - 1;
    const Bytes whole = Coded(width, 8, AllDifferent);
    EXPECT_EQ(whole.size(), 4u + 2 * SmallestBuffer(width)) << blocks;
    EXPECT_EQ(Coded(width, 8, AllDifferent, {.flush_buffer_bytes = SmallestBuffer(width)}), whole) << blocks;
    EXPECT_EQ(RoundTrip(width, 8, AllDifferent, {}), ResultOK) << blocks;
  }
}

// 1024 x 1024 blocks at 16 bytes come to 2^24 bytes even without their ops, one more than the
// header's 24-bit length can hold.
TEST(GraphicsCompressor, AFrameTooLongForItsHeaderIsAnError) {
  constexpr int kSide = 4096;
  const auto picture = World::Make(40, kSide, kSide);
  const auto blocks = Painted(kSide, 4, AllDifferent);
  for (int y = 0; y < kSide; ++y) std::memcpy(picture->Row(y).data(), blocks->Row(y % 4).data(), kSide);
  CompressionSequence sequence(Description(kSide, kSide).get(), {.temporal_quality = 0});
  EXPECT_EQ(sequence.Compress(picture->View(), FrameKind::kKey), ErrCodecFailed);
}

TEST(GraphicsCompressor, RefusesOtherDepthsASmallBufferAndAFailingFlush) {
  EXPECT_EQ(CompressionSequence(host::NewDescription("smc "_tag, 4, 4, 16).get()).Status(), ErrBadParameter);

  const auto picture = Painted(8, 8, AllDifferent);
  const auto compress = [&](const CompressionOptions& options) {
    return CompressionSequence(Description(8, 8).get(), options).Compress(picture->View(), FrameKind::kKey);
  };
  EXPECT_EQ(compress({.flush_buffer_bytes = 32}), ErrDataProcFailed);
  // The header, two rows, and three calls to write the header again.
  for (size_t call = 1; call <= 7; ++call) {
    // `failing_flush` counts calls from 1. That the seventh does not fail shows that there are
    // exactly six.
    EXPECT_EQ(compress({.flush_buffer_bytes = 33, .failing_flush = call}),
              call <= 6 ? ErrDataProcFailed : ResultOK);
  }
}

// The callback answers with an error each time, yet the frame comes out whole. The picture has two
// block rows, so the first one reports a half.
TEST(GraphicsCompressor, ReportsProgressAndCannotBeCancelled) {
  std::vector<std::pair<int, Fixed16>> reports;
  const auto refuse = [&](ProgressMessage message, Fixed16 fraction) {
    reports.emplace_back(message, fraction);
    return ErrAborted;
  };
  EXPECT_EQ(Coded(4, 8, Blocks(1, {{3}}), {.progress = refuse}), GraphicsFrame({0x60, 3, 0x60, 3}, 0xA0));
  EXPECT_EQ(reports, (decltype(reports){{0, 0}, {1, kFixedOne / 2}, {1, kFixedOne}, {1, kFixedOne}, {2, 0}}));
}

TEST(GraphicsCodec, KeepsMemoryDiscipline) {
  // A refused allocation becomes ErrAborted, an answer that does not stop the compressor, as the
  // test above shows.
  const auto allocate = [](ProgressMessage, Fixed16) {
    return host::BeginAllocation() ? ResultOK : ErrAborted;
  };
  const auto gradient = [](int x, int y) { return test::DitheredGradientIndex(x, y, 21, 10); };
  EXPECT_EQ(test::CheckMemoryDiscipline([&] { return RoundTrip(21, 10, gradient, {.progress = allocate}); }),
            "");
}

}  // namespace
}  // namespace ferrolink::graphics
