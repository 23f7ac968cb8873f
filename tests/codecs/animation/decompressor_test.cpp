/*
 * Feeds the "rle " decompressor frames, many of them written out byte by byte, and compares result
 * codes and raw destination bytes. Draw runs one frame through a fresh sequence onto a destination
 * filled with kOld, so that pixels passed over can be told from pixels written. A frame drawn
 * whole is the yardstick for the same frame in bands or pieces. Tests of what lasts from one frame
 * to the next keep a sequence of their own, and some call the codec directly to probe, measure,
 * negotiate or prepare a band.
 */
#include <gmock/gmock.h>

#include "host/imaging/decompression.h"
#include "host/memory/memory.h"
#include "tests/support/animation_frames.h"
#include "tests/support/host.h"

namespace ferrolink::animation {
namespace {

using namespace ImageCodecCalls;
using host::DecompressionOptions;
using host::DecompressionSequence;
using host::World;
using test::AnimationChunk;
using test::Bytes;
using test::ByteWriter;

constexpr FourCharTag kCodec = "rle "_tag;
constexpr uint8_t kOld = 0xEE;  // What the destination held before.
constexpr Matrix3x3 kDouble = {2 * kFixedOne, 0, 0, 0, 2 * kFixedOne, 0, 0, 0, kFractOne};

struct Picture {
  int width, height, depth;
  host::Colors colors = {};

  host::UniqueDescription Description() const {
    return host::NewDescription(kCodec, width, height, depth, colors);
  }
};

struct Drawn {
  ResultCode result;
  bool directly;
  Bytes pixels;
};

// Returns a copy of the pixels, because the destination lives no longer than the call.
Drawn Draw(const Picture& picture, const Bytes& frame, PixelFormat format,
           const DecompressionOptions& options = {}) {
  // The horizontal factor serves for both sides, so a matrix given here must scale evenly and by a
  // whole number: kDouble turns 37 by 20 pixels into 74 by 40.
  const int scale = options.matrix.a / kFixedOne;
  const auto world = World::Make(format, picture.width * scale, picture.height * scale);
  std::ranges::fill(world->Bytes(), kOld);
  DecompressionSequence sequence(picture.Description().get(), *world, options);
  const ResultCode result = sequence.Draw(frame);
  return {result, sequence.DrawsDirectly(), Bytes(world->Bytes().begin(), world->Bytes().end())};
}

TEST(AnimationDecompressor, DrawsFramesWrittenByHand) {
  // The top bit of the length marks an atom to be passed over. The length counts itself and the
  // tag, so 9 leaves one byte of data and 8 would leave none.
  const Bytes other_atom = ByteWriter().Big32(0x80000009).Tag("junk"_tag).Byte(0);
  // In 5 bits a colour the first is 1, 2, 3, which packs to 0x0443, and the second is 0x7C00.
  const host::Colors two_colors = {ColorRGB16::FromBytes(8, 16, 24), ColorRGB16::FromBytes(255, 0, 0)};
  // A skip byte is one more than the units to pass over, so 1 passes over none. A positive count
  // starts a literal, a negative one repeats the next unit (0xFE is twice), 0 is followed by
  // another skip byte, and 0xFF ends the line. A skip byte of 0 at the start of a line ends the
  // frame.
  const struct {
    const char* what;
    Picture picture;
    PixelFormat format;
    // Where the bits past the width stay, 0x81 skips 16 of 20 pixels. Four are left, so the next
    // byte takes its upper half from 0x1F and keeps the lower half of 0xEE, which gives 0x1E.
    Bytes frame, pixels;
  } cases[] = {
      {"one pixel",
       {1, 1, 32},
       kFormatBGRA,
       {0x40, 0, 0, 0x16, 0, 8, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 9, 1, 2, 3, 0xFF, 0},
       {3, 2, 1, 9}},
      {"a run after another atom",
       {2, 1, 24},
       kFormatARGB,
       ByteWriter().Add(other_atom).Add(AnimationChunk({1, 0xFE, 1, 2, 3, 0xFF, 0})),
       {0, 1, 2, 3, 0, 1, 2, 3}},
      {"an atom of no data",
       {2, 1, 24},
       kFormatARGB,
       ByteWriter().Big32(0x80000008).Tag("none"_tag).Add(AnimationChunk({1, 0xFE, 1, 2, 3, 0xFF, 0})),
       {0, 1, 2, 3, 0, 1, 2, 3}},
      {"a header that ends with the line count",
       {1, 2, 32},
       kFormatARGB,
       {0, 0, 0, 20, 0, 6, 0, 1, 0, 0, 0, 1, 1, 1, 1, 2, 3, 4, 0xFF, 0},
       {kOld, kOld, kOld, kOld, 1, 2, 3, 4}},
      {"a longer header, passed over by its length",
       {1, 2, 32},
       kFormatARGB,
       {0, 0, 0, 24, 0, 10, 0, 1, 0, 0, 0, 1, 0, 0, 0xAB, 0xCD, 1, 1, 1, 2, 3, 4, 0xFF, 0},
       {kOld, kOld, kOld, kOld, 1, 2, 3, 4}},
      {"the header's lines only, without an end marker",
       {2, 3, 16},
       kFormatL565,
       AnimationChunk(1, 1, {2, 1, 0x7C, 0x21, 0xFF}),
       {kOld, kOld, kOld, kOld, kOld, kOld, 0x61, 0xF8, kOld, kOld, kOld, kOld}},
      {"a line count of 0 is the picture's height",
       {1, 3, 32},
       kFormatARGB,
       AnimationChunk(1, 0, {1, 1, 1, 2, 3, 4, 0xFF, 1, 1, 5, 6, 7, 8, 0xFF, 0}),
       {kOld, kOld, kOld, kOld, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"nothing but the end marker", {1, 1, 32}, kFormatARGB, AnimationChunk({0}), {kOld, kOld, kOld, kOld}},
      {"a skip byte of 0 ends the line",
       {1, 2, 32},
       kFormatARGB,
       AnimationChunk({1, 0, 0, 1, 1, 1, 2, 3, 4, 0xFF, 0}),
       {kOld, kOld, kOld, kOld, 1, 2, 3, 4}},
      {"bits past the width stay",
       {20, 1, 1},
       1,
       AnimationChunk({0x81, 1, 0x1F, 0xFF, 0x80, 0}),
       {kOld, kOld, 0x1E, kOld}},
      {"grey indexes",
       {10, 1, 36},
       36,
       AnimationChunk({1, 0xFE, 1, 2, 3, 4, 0xFF, 0}),
       {1, 2, 3, 4, 1, kOld, kOld, kOld}},
      {"indexes through their colours",
       {2, 1, 8, two_colors},
       kFormatB555,
       AnimationChunk({1, 1, 1, 0, 9, 9, 0xFF, 0}),
       {0x7C, 0x00, 0x04, 0x43}},
  };
  for (const auto& c : cases) {
    const Drawn drawn = Draw(c.picture, c.frame, c.format);
    EXPECT_EQ(drawn.result, ResultOK) << c.what;
    EXPECT_TRUE(drawn.directly) << c.what;
    EXPECT_EQ(drawn.pixels, c.pixels) << c.what;
  }
}

TEST(AnimationDecompressor, RemapsIndexesForADestinationWithOtherColours) {
  const host::Colors colors = {ColorRGB16::FromBytes(255, 0, 0), ColorRGB16::FromBytes(0, 0, 255)};
  // The destination has the same two colours the other way round, so the indexes 0, 1, 1, 0 have
  // to come out as 1, 0, 0, 1.
  const auto world = World::Make(8, 4, 1, {colors[1], colors[0]});
  DecompressionSequence sequence(Picture{4, 1, 8, colors}.Description().get(), *world);
  ASSERT_EQ(sequence.Draw(AnimationChunk({1, 1, 0, 1, 1, 0, 0xFF, 0})), ResultOK);
  EXPECT_TRUE(sequence.DrawsDirectly());
  EXPECT_THAT(Bytes(world->Bytes().begin(), world->Bytes().end()), testing::ElementsAre(1, 0, 0, 1));
}

TEST(AnimationDecompressor, BandsAndPiecesGiveThePixelsOfAWholeFrame) {
  const host::Region checks(Rect16::OfSize(37, 20), [](int x, int y) { return (x + 2 * y) % 7 < 3; });
  // Dither, mask and scaling all depend on where a pixel lies in the picture. Code that counted
  // from the start of a band instead would show up as a difference from the whole frame.
  const struct {
    int depth;
    PixelFormat format;
    DecompressionOptions options;
  } cases[] = {
      {1, 1},
      {4, 4},
      {8, kFormatRGBA},
      {16, 8, {.mode = kModeDitherFlag}},
      {16, kFormatL555, {.mask = checks}},
      {24, 8, {.matrix = kDouble, .mode = kModeDitherFlag}},
      {32, kFormatBGRA, {.matrix = kDouble}},
      {32, kFormatABGR, {.mode = kModeStraightAlpha}},
  };
  test::Random random;
  for (const auto& c : cases) {
    const Picture picture = {37, 20, c.depth};
    const Bytes frame = AnimationChunk(5, 12, test::RandomAnimationLines(random, c.depth, 37, 12).data);
    const Drawn whole = Draw(picture, frame, c.format, c.options);
    ASSERT_EQ(whole.result, ResultOK) << c.depth;
    EXPECT_TRUE(whole.directly) << c.depth;
    // Bands of 7 lines cut the picture into 7, 7 and 6. Pieces of 5 bytes split codes and pixels
    // at odd places, and the last pair joins bands with pieces.
    for (const auto& [band_height, piece_bytes] : {std::pair{1, 0}, {7, 0}, {0, 5}, {3, 64}}) {
      if (c.options.mask && piece_bytes) continue;  // The codec leaves the mask to the host then.
      DecompressionOptions options = c.options;
      options.band_height = band_height;
      options.piece_bytes = piece_bytes;
      const Drawn parts = Draw(picture, frame, c.format, options);
      EXPECT_EQ(parts.result, ResultOK);
      EXPECT_TRUE(parts.pixels == whole.pixels)
          << c.depth << " in bands of " << band_height << ", " << piece_bytes;
    }
  }
}

// The header may count lines below the picture, so long as the frame ends before them; only the band that
// reaches the bottom looks for the end marker.
TEST(AnimationDecompressor, ACountPastThePictureIsSoundWhereItCodesNoMoreLines) {
  // Two coded lines and the end marker, under a header that counts three.
  const Bytes frame = AnimationChunk(0, 3, {1, 1, 1, 2, 3, 4, 0xFF, 1, 1, 5, 6, 7, 8, 0xFF, 0});
  for (const DecompressionOptions& options : {DecompressionOptions{},
                                              {.band_height = 1},
                                              {.piece_bytes = 4},
                                              {.band_height = 1, .piece_bytes = 4}}) {
    const Drawn drawn = Draw({1, 2, 32}, frame, kFormatARGB, options);
    EXPECT_EQ(drawn.result, ResultOK) << options.band_height << ", " << options.piece_bytes;
    EXPECT_EQ(drawn.pixels, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  }
}

// A mask whose rows hold exactly its width, 32 pixels in 4 bytes, is read whole.
TEST(AnimationDecompressor, DrawsOnlyWhereAMaskOfWholeWordsShows) {
  const host::Region mask(Rect16::OfSize(32, 2), [](int x, int y) { return (x + y) % 3 == 0; });
  // One run across the whole line: 0xE0 is -32, and the pixel 0x7FFF is white.
  const Bytes white_line = {1, 0xE0, 0x7F, 0xFF, 0xFF};
  const Bytes frame = AnimationChunk(ByteWriter().Add(white_line).Add(white_line).Byte(0));
  const Drawn drawn = Draw({32, 2, 16}, frame, kFormatL555, {.mask = mask});
  ASSERT_EQ(drawn.result, ResultOK);
  EXPECT_TRUE(drawn.directly);
  ByteWriter expected;
  // Pixel i is in column i % 32 of row i / 32 and follows the rule of the mask. White appears as
  // 0xFF, 0x7F, since the destination stores the low byte first.
  for (int i = 0; i < 64; ++i)
    expected.Add((i % 32 + i / 32) % 3 == 0 ? Bytes{0xFF, 0x7F} : Bytes{kOld, kOld});
  EXPECT_EQ(drawn.pixels, expected.Get());
}

TEST(AnimationDecompressor, ALineLongerThanAnyOfOursArrivesInPiecesToo) {
  ByteWriter lines;
  lines.Byte(1);
  // Nine bytes for a pixel of four: two skips that pass over nothing, then a literal of one pixel.
  // The line grows to 452 bytes, where a single literal would need 203.
  for (int x = 0; x < 50; ++x) lines.Add({0, 1, 0, 1, 1}).Big32(x);
  const Bytes frame = AnimationChunk(lines.Add({0xFF, 0}));
  const Drawn drawn = Draw({50, 1, 32}, frame, kFormatARGB, {.piece_bytes = 16});
  EXPECT_EQ(drawn.result, ResultOK);
  // The last pixel holds the number 49, whose low byte comes fourth in ARGB. It is right only if
  // no code was lost between pieces.
  EXPECT_EQ(drawn.pixels[49 * 4 + 3], 49);
}

TEST(AnimationDecompressor, ProceduresThatFailStopTheFrame) {
  const Bytes frame = AnimationChunk({1, 0xFF, 1, 0xFF, 0});
  // Makes each of the first four requests for data fail in turn; the error has to come back
  // whichever it is.
  for (size_t request = 1; request <= 4; ++request) {
    EXPECT_EQ(Draw({1, 2, 32}, frame, 32, {.piece_bytes = 8, .failing_request = request}).result,
              ErrDataProcFailed);
  }
  // With two lines, progress stands at exactly one half between them.
  const auto stop_half_way = [](ProgressMessage, Fixed16 done) {
    return done == kFixedOne / 2 ? ErrAborted : ResultOK;
  };
  EXPECT_EQ(Draw({1, 2, 32}, frame, 32, {.piece_bytes = 8, .progress = stop_half_way}).result, ErrAborted);
}

// Bytes that a frame claims and does not hold are missing, however the frame arrives.
TEST(AnimationDecompressor, ACutFrameFailsAlikeWholeAndInPieces) {
  // A literal of four pixels, a run of four, and a skip before a literal of two, so that the cuts
  // fall inside every kind of code.
  const Bytes frame =
      AnimationChunk(0, 3, {1, 4,    1,  2,  3,  4,  5,    6, 7, 8,  9,  10, 11, 12, 13, 14, 15, 16,   0xFF,
                            1, 0xFC, 20, 21, 22, 23, 0xFF, 2, 2, 30, 31, 32, 33, 34, 35, 36, 37, 0xFF, 0});
  for (size_t length = 1; length < frame.size(); ++length) {
    for (const bool length_fits : {false, true}) {
      // A fitted length agrees with the bytes that are left, so the damage shows only in the
      // lines; otherwise the chunk claims more than there is.
      const Bytes cut = test::CutFrame(frame, length, length_fits);
      SCOPED_TRACE(testing::Message() << length << (length_fits ? " fitted" : ""));
      const Drawn whole = Draw({4, 3, 32}, cut, kFormatARGB);
      const Drawn pieces = Draw({4, 3, 32}, cut, kFormatARGB, {.piece_bytes = 4});
      // Only the end marker may be missing: the header counts the lines.
      const bool all_lines = length_fits && length == frame.size() - 1;
      EXPECT_EQ(whole.result, all_lines ? ResultOK : ErrBadCompressedData);
      EXPECT_EQ(pieces.result, whole.result);
      // Compared after a failure as well: what was drawn before the damage has to be the same both
      // ways.
      EXPECT_EQ(pieces.pixels, whole.pixels);
    }
  }
}

TEST(AnimationDecompressor, QueuedFramesAreDrawnLaterAndInOrder) {
  const auto world = World::Make(kFormatB555, 2, 2);
  DecompressionSequence sequence(Picture{2, 2, 16}.Description().get(), *world);
  const Bytes first = AnimationChunk({1, 0xFE, 1, 1, 0xFF, 1, 0xFE, 2, 2, 0xFF, 0});
  const Bytes second = AnimationChunk(1, 1, {2, 1, 3, 3, 0xFF, 0});
  ASSERT_EQ(sequence.Queue(first), ResultOK);
  ASSERT_EQ(sequence.Queue(second), ResultOK);
  EXPECT_TRUE(sequence.Busy());
  // Queueing alone must not draw, so the destination is still zero.
  EXPECT_EQ(world->Bytes()[0], 0);
  ASSERT_EQ(sequence.Flush(), ResultOK);
  EXPECT_EQ(Bytes(world->Bytes().begin(), world->Bytes().end()), (Bytes{1, 1, 1, 1, 2, 2, 3, 3}));
}

// One bit a pixel at 16, 24 and 32 bits. Indexed units are groups of pixels, and mark none, though the mask
// still counts as built.
TEST(AnimationDecompressor, MarksThePixelsThatAFrameWrites) {
  const struct {
    int depth;
    // At 16 bits: 2 skips pixel 0, the literal writes 1 and 2, then 0, 6 skips five more up to 8,
    // and the run 0xFE writes 8 and 9.
    Bytes lines;
    std::vector<int> marked;  // Of line 1.
  } cases[] = {
      {16, {2, 2, 0x7C, 0, 0x03, 0xE0, 0, 6, 0xFE, 0, 0x1F, 0xFF, 0}, {1, 2, 8, 9}},
      {24, {2, 1, 7, 7, 7, 0, 6, 0xFD, 7, 7, 7, 0xFF, 0}, {1, 7, 8, 9}},
      {32, {2, 0xFE, 1, 2, 3, 4, 0, 5, 1, 5, 6, 7, 8, 0xFF, 0}, {1, 2, 7}},
      {8, {1, 1, 5, 6, 7, 8, 0xFF, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const auto world = World::Make(kFormatARGB, 12, 3);
    DecompressionSequence sequence(Picture{12, 3, c.depth}.Description().get(), *world,
                                   {.wants_changed_pixels = true});
    ASSERT_EQ(sequence.Draw(AnimationChunk(1, 1, c.lines)), ResultOK);
    ASSERT_NE(sequence.ChangedPixels(), nullptr);
    for (int i = 0; i < 12 * 3; ++i) {
      const int x = i % 12, y = i / 12;
      EXPECT_EQ(sequence.ChangedPixels()->Contains(x, y), y == 1 && std::ranges::count(c.marked, x) == 1)
          << x << ", " << y;
    }
  }
}

// A checked frame must have units of the size of the last frame set up: 2 bytes at 1 and 16 bits (code 2), 4
// bytes at 2, 4, 8 and 32 bits (code 3), 3 bytes at 24 bits (code 4), which is taken without a check.
int ExpectedUnitCode(int depth) {
  // Grey depths are 32 more than their bits: 33 counts as 1 bit, 36 as 4 and 40 as 8.
  const int bits = depth > 32 ? depth - 32 : depth;
  return bits == 1 || bits == 16 ? 2 : bits == 24 ? 4 : 3;
}

// Either of the chunk word's bits 24 and 25 asks for the check.
TEST(AnimationDecompressor, TheUnitCheckNeedsAnEarlierFrameExceptAt24Bits) {
  const Bytes plain = AnimationChunk({0});
  for (const uint8_t bits : {1, 2, 3}) {
    SCOPED_TRACE(int{bits});
    // The same empty frame as `plain`, 7 bytes long, with the bits set in the top byte of its
    // chunk word.
    const Bytes checked = {bits, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(Draw({1, 1, 24}, checked, 32).result, ResultOK);
    const auto world = World::Make(kFormatARGB, 1, 1);
    DecompressionSequence sequence(Picture{1, 1, 16}.Description().get(), *world);
    // No frame has set a unit size in this sequence yet. The plain frame that follows sets it, and
    // then the same bytes pass.
    EXPECT_EQ(sequence.Draw(checked), ErrNotImplemented);
    EXPECT_EQ(sequence.Draw(plain), ResultOK);
    EXPECT_EQ(sequence.Draw(checked), ResultOK);
  }
}

// The kept code outlives the description: a caller who changes depth within one instance meets each code.
TEST(AnimationDecompressor, ACheckedFrameOfAnotherDepthMustShareTheUnitCode) {
  const auto frame_of = [](int depth, bool checked) {
    // With 1 bit a pixel the end marker is the word 0x8000 instead of a zero byte, which makes the
    // frame 8 bytes long instead of 7.
    const bool words = depth == 1 || depth == 33;
    Bytes frame = {
        0, 0, 0, static_cast<uint8_t>(words ? 8 : 7), 0, 0, static_cast<uint8_t>(words ? 0x80 : 0)};
    if (words) frame.push_back(0);
    if (checked) frame[0] = 1;
    return frame;
  };
  const int depths[] = {1, 2, 4, 8, 16, 24, 32, 33, 36, 40};
  const auto world = World::Make(kFormatARGB, 1, 1);
  for (const int before : depths) {
    for (const int after : depths) {
      SCOPED_TRACE(testing::Message() << before << " bits, then " << after);
      DecompressionSequence sequence(Picture{1, 1, before}.Description().get(), *world);
      ASSERT_EQ(sequence.Draw(frame_of(before, false)), ResultOK);
      // A band of the new description, prepared as the host would for the first frame of it.
      const auto prepare = [&](int depth, bool checked) {
        const auto description = Picture{1, 1, depth}.Description();
        const Bytes frame = frame_of(depth, checked);
        // Starts from the parameters of the sequence, so the call reaches the same codec instance,
        // and replaces the description, the data and the destination.
        DecompressParamBlock params = sequence.Parameters();
        params.description = description.get();
        params.data = frame.data();
        params.buffer_size = static_cast<int32_t>(frame.size());
        params.destination = world->Map();
        params.destination_rect = world->Bounds();
        params.conditions |= kConditionNewDescription | kConditionNewDestination | kConditionFirstBand;
        uint64_t record[32] = {};
        BandDrawRecord band = {.data = frame.data(), .frame_record = record};
        return host::Call(sequence.Codec(), BaseCodecCalls::kPrepareBand, &params, &band, 0);
      };
      // From 1 bit to 16 the code stays 2 and the frame is taken; from 16 to 32 it would go from 2
      // to 3, so the frame is refused.
      const bool shared = after == 24 || ExpectedUnitCode(after) == ExpectedUnitCode(before);
      EXPECT_EQ(prepare(after, true), shared ? ResultOK : ErrNotImplemented);
      // A refused frame leaves the kept code; a 24-bit one sets it to its own, which no other depth has.
      EXPECT_EQ(prepare(before, true), after == 24 && before != 24 ? ErrNotImplemented : ResultOK);
      // An unchecked frame is taken at any depth and sets the code, so a checked one of the same
      // depth passes right after it.
      ASSERT_EQ(prepare(after, false), ResultOK);
      EXPECT_EQ(prepare(after, true), ResultOK);
    }
  }
}

TEST(AnimationDecompressor, DamageIsAnErrorInDrawingProbingAndMeasuringAlike) {
  const Bytes sound = AnimationChunk({1, 1, 1, 2, 0xFF, 0});
  const struct {
    const char* what;
    // The picture is 2 pixels wide. The literal 2, 2 skips one pixel and writes two, the run 0xFD
    // writes three, and a skip byte of 4 passes over three, so each of them ends at 3.
    Bytes frame;
    int depth = 16;
  } cases[] = {
      {"a chunk length of 0", {0, 0, 0, 0, 0, 0, 0}},
      {"an atom length of 0", ByteWriter().Big32(0x80000000).Tag("junk"_tag).Add(sound)},
      {"an atom past the data", ByteWriter().Big32(0x80000100).Tag("junk"_tag).Add(sound)},
      {"a header past the chunk", {0, 0, 0, 9, 0, 8, 0, 0, 0}},
      {"a literal past the line", AnimationChunk({2, 2, 1, 1, 2, 2, 0xFF, 0})},
      {"a run past the line", AnimationChunk({1, 0xFD, 1, 1, 0xFF, 0})},
      {"a skip past the line", AnimationChunk({4, 0xFF, 0})},
      {"a literal past the data", AnimationChunk({1, 2, 1, 1, 2})},
      {"a line without an end", AnimationChunk({1, 1, 1, 1})},
      {"a line missing", AnimationChunk({1, 0xFF})},
      {"a line below the picture", AnimationChunk(0, 3, {1, 0xFF, 1, 0xFF, 1, 0xFF, 0})},
      {"words past the line", AnimationChunk({0x81, 1, 1, 1, 0x80, 0}), 1},
      {"half a code word", AnimationChunk({0x80, 0xFF, 0x80}), 1},
  };
  const auto codec = test::Open(kImageDecompressorType, kCodec);
  for (const auto& [what, frame, depth] : cases) {
    SCOPED_TRACE(what);
    const Picture picture = {2, 2, depth};
    for (const DecompressionOptions& options : {DecompressionOptions{}, {.band_height = 1}}) {
      EXPECT_EQ(Draw(picture, frame, depth, options).result, ErrBadCompressedData);
    }
    // In pieces the frame has to fail, but which error it gives is left open.
    EXPECT_NE(Draw(picture, frame, depth, {.piece_bytes = 8}).result, ResultOK);

    const auto description = picture.Description();
    const auto bytes = static_cast<int32_t>(frame.size());
    int32_t size = 0;
    uint8_t hit = 0;
    EXPECT_EQ(host::Call(codec.get(), kMeasureCompressedImage, description.get(), frame.data(), bytes,
                         nullptr, &size),
              ErrBadCompressedData);
    // Probing a 1-bit picture is refused before the damage matters.
    EXPECT_EQ(host::Call(codec.get(), kProbePoint, description.get(), frame.data(), bytes, Point16{}, &hit),
              depth == 1 ? ErrNotImplemented : ErrBadCompressedData);
  }
  // The chunk's length still counts the end marker that was cut off, so a byte is missing.
  EXPECT_EQ(Draw({2, 2, 16}, Bytes(sound.begin(), sound.end() - 1), 16).result, ErrBadCompressedData);
}

TEST(AnimationDecompressor, NegotiatesDestinationAndCapabilities) {
  const struct {
    int depth;
    PixelFormat format;
    TransferMode mode;
    uint8_t matrix_flags;
    // From 24 bits to 8 in mode 0x40, an accuracy of 512 still draws into the destination, while
    // 513 asks for 32 bits instead.
    CodecQuality accuracy;
    uint32_t flags;
    // In these cases either a depth is wanted and the list of formats starts with 0, or the depth
    // is 0 and the list starts with the destination's own format.
    int wanted_size;
    PixelFormat first_listed;
  } cases[] = {
      {1, kFormatBGRA, 0, 0x40, 0, 0, 1, 0},
      {36, kFormatBGRA, 0, 0x40, 0, 0, 36, 0},
      {8, 8, 0, 0x40, 0, 0x200, 0, 8},
      {16, kFormatL565, 0, 0x40, 0, 0x4182, 0, kFormatL565},
      {16, kFormatRGBA, 0, 0x80, 0, 0x4001, 0, kFormatRGBA},
      {16, kFormatRGBA, 0, 0xC0, 0, 0x4182, 0, kFormatRGBA},
      {16, 8, 0, 0x40, 0, 0x4382, 0, 8},
      {40, kFormatBGRA, 0, 0x40, 0, 0, 0, kFormatBGRA},
      {24, 8, 0x40, 0x80, 512, 0x4201, 0, 8},
      {24, 8, 0x40, 0x80, 513, 0x4000, 32, 0},
      {32, kFormatL555, 256 | 0x40, 0x40, 0, 0x4010, 0, kFormatL555},
      {32, kFormatL555, 257, 0x40, 0, 0x4010, 32, 0},
  };
  const auto codec = test::Open(kImageDecompressorType, kCodec);
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const auto description = Picture{4, 4, c.depth}.Description();
    const auto world = World::Make(c.format, 4, 4);
    CodecCapsRecord caps = {};
    DecompressParamBlock params = {.description = description.get(),
                                   .capabilities = &caps,
                                   .destination = world->Map(),
                                   .accuracy = c.accuracy,
                                   .transfer_mode = static_cast<uint16_t>(c.mode),
                                   .matrix_flags = c.matrix_flags};
    ASSERT_EQ(host::Call(codec.get(), BaseCodecCalls::kNegotiateDestination, &params), ResultOK);
    EXPECT_EQ(caps.flags, c.flags);
    EXPECT_EQ(caps.wanted_pixel_size, c.wanted_size);
    EXPECT_EQ(**params.wanted_formats, c.first_listed);
  }
}

TEST(AnimationDecompressor, KeepsItsMemoryInOrder) {
  // Both frames come out as one white pixel and three black ones. The first has the indexes 1, 0,
  // 0, 0; the second is a run of four white pixels, of which the mask shows one.
  const Bytes indexes = AnimationChunk({1, 1, 1, 0, 0, 0, 0xFF, 0}),
              colors = AnimationChunk({1, 0xFC, 0x7F, 0xFF, 0xFF, 0});
  const host::Region first_pixel(Rect16::OfSize(4, 1), [](int x, int) { return x == 0; });
  const auto draw = [](const Picture& picture, const Bytes& frame, PixelFormat format,
                       const DecompressionOptions& options) {
    const auto world = World::Make(format, 4, 1);
    DecompressionSequence sequence(picture.Description().get(), *world, options);
    if (const ResultCode error = sequence.Draw(frame)) return error;
    EXPECT_EQ(world->ToRGB(), (Bytes{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    return ResultOK;
  };
  const Picture two_colors = {4, 1, 8, {{}, {0xFFFF, 0xFFFF, 0xFFFF}}};
  EXPECT_EQ(
      test::CheckMemoryDiscipline([&] {
        for (const int piece_bytes : {0, 4}) {
          if (const ResultCode error = draw(two_colors, indexes, kFormatBGRA, {.piece_bytes = piece_bytes}))
            return error;
        }
        // Loses the 0xFF and the end marker while the length still counts them. Drawing then fails
        // midway, and the memory has to be given back on that path too.
        const Bytes cut = test::CutFrame(indexes, indexes.size() - 2, false);
        const ResultCode failed = Draw(two_colors, cut, kFormatBGRA, {.piece_bytes = 4}).result;
        // Success would be wrong here, so it is turned into an error that makes the job fail; any
        // other error is passed on as it is.
        if (failed != ErrBadCompressedData) return failed ? failed : ErrCodecFailed;
        return draw({4, 1, 16}, colors, kFormatL555, {.mask = first_pixel});
      }),
      "");
}

}  // namespace
}  // namespace ferrolink::animation
