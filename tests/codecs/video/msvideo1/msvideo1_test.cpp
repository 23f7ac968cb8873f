/*
 * Feeds Video 1 frames to the decompressor and compares the pixels left on a canvas with expected
 * ones. A drawing test makes a `Canvas`, begins a sequence on it with a description from
 * `Describe`, draws, then reads the pixels back. Blocks that a frame skips keep their old pixels,
 * so expectations start from `Before()` and not from a blank picture. Two tests go round the
 * host's sequence: one hands frames straight to the codec, the other calls it to flush or drop its
 * queue.
 */
#include <gmock/gmock.h>

#include "tests/support/host.h"
#include "tests/support/msvideo1_frames.h"

namespace ferrolink {
namespace {

using test::Bytes;
using test::Canvas;
using test::PixelValues;

// The depth comes first here but last in `NewDescription`.
host::UniqueDescription Describe(int depth, int width, int height) {
  return host::NewDescription("msvc"_tag, width, height, depth);
}

TEST(Video1, CodedSequencesDecodeToTheCodersPixels) {
  test::Random random;
  for (const int depth : {8, 16}) {
    // 64 x 32 is whole blocks of 4 x 4; 21 x 13 ends in a partial block both ways, and 2 x 2 is
    // smaller than one block.
    for (const auto& [width, height] : {std::pair{64, 32}, {8, 40}, {21, 13}, {5, 16}, {2, 2}}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, " << width << " x " << height);
      const Canvas canvas(depth, width, height);
      auto sequence = canvas.Begin(Describe(depth, width, height).get(),
                                   {.may_draw_margin = true, .piece_bytes = width == 8 ? 16 : 0});
      // Carried from frame to frame: the coder works on these values, and what a frame skips must
      // still show the frame before it.
      PixelValues expected = canvas.Before();
      for (int frame = 0; frame < 3; ++frame) {
        // A failure stops the test, because the later frames build on this one.
        ASSERT_EQ(sequence.Draw(test::RandomVideo1Frame(random, depth, width, height, expected)), ResultOK);
        ASSERT_EQ(canvas.Pixels(), expected);
      }
      // The columns that complete the last block: 21 gives 3, 2 gives 2, and 64 gives 0. Drawing
      // may spill into those and no further.
      EXPECT_TRUE(canvas.SurroundIsIntact(-width & 3));
    }
  }
}

// Codes are little-endian, and pixels are listed from the top row while a block is coded from its
// bottom row. In 0x4013 bit 0 is the bottom left pixel and a set bit takes the first colour: the
// low bits 0011 give 1, 1, 2, 2 as the last row. With eight colours each quarter has its own pair,
// in the order bottom left, bottom right, top left, top right. 0x8400 skips no blocks, so the
// 0x8003 after it still fills the block with 3.
TEST(Video1, BlocksWorkedOutByHand) {
  const struct {
    int depth;
    Bytes frame;
    PixelValues pixels;
  } cases[] = {
      {8, {0x00, 0x84, 0x03, 0x80}, PixelValues(16, 3)},
      {8, {0x13, 0x40, 1, 2}, {2, 2, 1, 2, 2, 2, 2, 2, 1, 2, 2, 2, 1, 1, 2, 2}},
      {8, {0x0F, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8}, {5, 5, 7, 7, 6, 6, 8, 8, 2, 2, 4, 4, 1, 1, 3, 3}},
      // The lowest code that is followed by eight colours.
      {8, {0x00, 0x90, 1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 8, 7, 6, 6, 8, 8, 2, 2, 4, 4, 2, 2, 4, 4}},
      {16, {0x00, 0xFC}, PixelValues(16, 0xFC00)},
      {16, {0x00, 0x80}, PixelValues(16, 0x8000)},  // The lowest code that fills.
  };
  for (const auto& [depth, frame, pixels] : cases) {
    const Canvas canvas(depth, 4, 4);
    EXPECT_EQ(canvas.Begin(Describe(depth, 4, 4).get()).Draw(frame), ResultOK);
    EXPECT_EQ(canvas.Pixels(), pixels);
  }
}

TEST(Video1, ALongSkipCrossesRowsAndMayPassTheEnd) {
  const Canvas canvas(16, 40, 120);
  EXPECT_EQ(canvas.Begin(Describe(16, 40, 120).get()).Draw(Bytes{0x05, 0x85, 0x00, 0xFC, 0xFF, 0x87}),
            ResultOK);
  PixelValues expected = canvas.Before();
  for (int y = 12; y < 16; ++y) std::fill_n(&expected[y * 40 + 4], 4, 0xFC00);  // Block 261.
  EXPECT_EQ(canvas.Pixels(), expected);
}

TEST(Video1, AFrameThatCannotBeFinishedIsAnError) {
  test::Random random;
  for (const int depth : {8, 16}) {
    const Canvas canvas(depth, 16, 12);
    auto sequence = canvas.Begin(Describe(depth, 16, 12).get());
    PixelValues pixels = canvas.Before();
    const Bytes frame = test::RandomVideo1Frame(random, depth, 16, 12, pixels);
    // Every proper prefix of at least one byte must fail, whether it ends inside a code, among its
    // colours or between two blocks.
    for (auto end = frame.begin() + 1; end != frame.end(); ++end) {
      EXPECT_EQ(sequence.Draw(Bytes(frame.begin(), end)), ErrBadCompressedData);
    }
    // With no length given, the decoder has to stop by itself after the last block. Blocks that
    // the cut frames drew do no harm, since the whole frame draws the same pixels there.
    EXPECT_EQ(canvas.Begin(Describe(depth, 16, 12).get()).DrawUnsized(frame.data()), ResultOK);
    EXPECT_EQ(canvas.Pixels(), pixels);
  }
  // Depth 24 gets as far as the data, because negotiation asks for 16 bits there as it does for
  // depth 16.
  EXPECT_EQ(Canvas(16, 4, 4).Begin(Describe(24, 4, 4).get()).Draw(Bytes{0x00, 0xFC}), ErrBadCompressedData);
  // A frame codes more blocks than the area of the picture would fill: one is too few for 5 x 4 pixels.
  EXPECT_EQ(Canvas(16, 5, 4).Begin(Describe(16, 5, 4).get()).Draw(Bytes{0x00, 0xFC}), ErrBadCompressedData);
}

// Pixels of either depth go only into a destination of that depth; the host converts them for others.
TEST(Video1, RefusesADestinationOfAnotherDepth) {
  const host::UniqueInstance codec = test::Open(kImageDecompressorType, "msvc"_tag);
  for (const auto& [depth, destination] : {std::pair{8, 16}, {16, 8}, {16, 32}, {8, 32}}) {
    const Canvas canvas(destination, 4, 4);
    // The bytes 0x03, 0x80 are a complete fill at either depth, so the destination is the sole
    // reason to refuse.
    EXPECT_EQ(canvas.DrawStraight(codec.get(), Describe(depth, 4, 4).get(), Bytes{0x03, 0x80}),
              ErrUnsupportedDestination)
        << depth << " bits into " << destination;
    EXPECT_EQ(canvas.Pixels(), canvas.Before()) << depth << " bits into " << destination;
  }
  // The same instance still draws after four refusals.
  const Canvas canvas(16, 4, 4);
  EXPECT_EQ(canvas.DrawStraight(codec.get(), Describe(16, 4, 4).get(), Bytes{0x00, 0xFC}), ResultOK);
  EXPECT_EQ(canvas.Pixels(), PixelValues(16, 0xFC00));
}

// The base decompressor keeps the queue: it draws the queued frames when they are flushed, and drops them
// undrawn when the caller drops them, telling the caller of each.
TEST(Video1, TheBaseDrawsOrDropsTheQueuedFrames) {
  using namespace ImageCodecCalls;
  for (const int16_t selector : {kFlushQueuedFrames, kDropQueuedFrames}) {
    SCOPED_TRACE(selector);
    const Canvas canvas(16, 4, 4);
    auto sequence = canvas.Begin(Describe(16, 4, 4).get());
    std::vector<ResultCode> results;
    // The callback captures nothing; it finds the list through the slot stored beside it.
    const CompletionProcRecord note = {[](ResultCode result, uint16_t, Slot list) {
                                         FromSlot<std::vector<ResultCode>&>(list).push_back(result);
                                         return ResultOK;
                                       },
                                       ToSlot(&results)};
    const Bytes fill = {0x00, 0xFC};
    ASSERT_EQ(sequence.Queue(fill, {.completion = note}), ResultOK);
    EXPECT_TRUE(sequence.Busy());
    EXPECT_EQ(canvas.Pixels(), canvas.Before());

    EXPECT_EQ(host::Call(sequence.Codec(), ComponentCall<ResultCode()>{selector}), ResultOK);
    EXPECT_FALSE(sequence.Busy());
    const bool dropped = selector == kDropQueuedFrames;
    // Comparing the whole list also catches a completion that is called twice or not at all.
    EXPECT_EQ(results, std::vector{dropped ? ErrAborted : ResultOK});
    EXPECT_EQ(canvas.Pixels(), dropped ? canvas.Before() : PixelValues(16, 0xFC00));
  }
}

TEST(Video1, KeepsMemoryDiscipline) {
  // Made once outside the body, so that the body makes just the canvas and the sequence.
  const auto description = Describe(16, 4, 4);
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              const Canvas canvas(16, 4, 4);
              const ResultCode error = canvas.Begin(description.get()).Draw(Bytes{0x00, 0xFC});
              // The body hands its error back instead of expecting success, and looks at the
              // pixels only after a draw that succeeded.
              if (!error) {
                EXPECT_EQ(canvas.Pixels(), PixelValues(16, 0xFC00));
              }
              return error;
            }),
            "");
}

}  // namespace
}  // namespace ferrolink
