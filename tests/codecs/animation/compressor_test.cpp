/*
 * Codes pictures with the "rle " compressor and holds the outcome against the source, against
 * frames written out byte by byte and against sizes counted by hand. Loop ties the two directions
 * together: it compresses its picture, keeps a copy of the frame and draws it over what the
 * earlier frames have left, so difference frames must be coded in order. Other tests drive the
 * compressor alone, or fill in a parameter block and call the codec itself, first to check the
 * request and then to compress the band.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/imaging/compression.h"
#include "host/imaging/decompression.h"
#include "tests/support/animation_frames.h"
#include "tests/support/host.h"

namespace ferrolink::animation {
namespace {

using namespace ImageCodecCalls;
using host::CompressionOptions;
using host::CompressionSequence;
using host::FrameKind;
using host::World;
using test::Bytes;

constexpr FourCharTag kCodec = "rle "_tag;

// A picture, a compressor for it and a decompressor that shows what has been coded.
struct Loop {
  // A 24-bit description is coded from a 32-bit picture; at other depths the picture has the depth
  // of the description.
  Loop(int width, int height, int depth, const CompressionOptions& options = {})
      : description(host::NewDescription(kCodec, width, height, depth)),
        picture(World::Make(depth == 24 ? 32 : depth, width, height)),
        shown(World::Make(picture->Format(), width, height)),
        compressor(description.get(), options),
        decompressor(description.get(), *shown) {}

  // Stops at the first error, so a frame that failed to compress is never drawn. The copy in
  // `frame` lets a test inspect the bytes after the call.
  ResultCode Code(FrameKind kind) {
    if (const ResultCode error = compressor.Compress(picture->View(), kind)) return error;
    frame.assign(compressor.Frame().begin(), compressor.Frame().end());
    return decompressor.Draw(frame);
  }

  // Overwrites stretches with noise or with one byte.
  void Scribble(test::Random& random) const {
    const std::span<uint8_t> bytes = picture->Bytes();
    for (size_t at = random.Below(64); at < bytes.size(); at += random.Below(bytes.size() / 4)) {
      // One repeated byte invites runs, noise invites literals, and the untouched gaps between
      // stretches leave something to skip.
      const bool flat = random.Below(2);
      for (int n = random.Below(900); n > 0 && at < bytes.size(); --n)
        bytes[at++] = flat ? 0x55 : random.Next();
    }
  }

  // The members are built in this order, and the later ones use the earlier ones, so the order
  // must stay.
  host::UniqueDescription description;
  host::UniqueWorld picture, shown;
  CompressionSequence compressor;
  host::DecompressionSequence decompressor;
  Bytes frame;
};

TEST(AnimationCompressor, LosslessRoundTripsAtEveryDepthWidthAndWayOfWriting) {
  const CompressionOptions ways[] = {
      {}, {.write_back = false, .band_height = 2}, {.band_height = 3, .flush_buffer_bytes = 8192}};
  test::Random random;
  for (const int depth : {1, 2, 4, 8, 16, 24, 32, 36}) {
    for (const int width : {1, 33, 1920}) {
      for (const CompressionOptions& options : ways) {
        SCOPED_TRACE(testing::Message()
                     << "depth " << depth << ", width " << width << ", way " << &options - ways);
        // Five lines do not divide evenly into bands: a height of 2 gives bands of 2, 2 and 1
        // lines, a height of 3 gives 3 and 2.
        Loop loop(width, 5, depth, options);
        std::ranges::copy(random.Noise(loop.picture->Bytes().size()), loop.picture->Bytes().begin());
        for (const FrameKind kind : {FrameKind::kKey, FrameKind::kDifference, FrameKind::kDifference}) {
          ASSERT_EQ(loop.Code(kind), ResultOK);
          // Compared as three colour bytes a pixel. Scribble also writes to bytes that carry no
          // colour, and those need not survive.
          ASSERT_TRUE(loop.shown->ToRGB() == loop.picture->ToRGB());
          ASSERT_EQ((*loop.compressor.Description())->data_size, std::ssize(loop.frame));
          // Comes after the checks, so that the next difference frame finds something changed.
          loop.Scribble(random);
        }
      }
    }
  }
}

TEST(AnimationCompressor, AWidePictureThatDoesNotCompressFitsTheWorstCaseAndArrivesInPieces) {
  Loop loop(1920, 40, 32);
  std::ranges::copy(test::Random().Noise(loop.picture->Bytes().size()), loop.picture->Bytes().begin());
  ASSERT_EQ(loop.Code(FrameKind::kKey), ResultOK);
  // The chunk header takes 14 bytes and the end marker 1. A line takes 7698: 1 skip byte, 16
  // counts (15 literals of 127 pixels and one of 15), 7680 bytes of pixels and the closing 0xFF.
  EXPECT_EQ(loop.frame.size(), 14 + 40 * 7698 + 1u);
  EXPECT_EQ(loop.compressor.WorstCaseSize(), loop.frame.size());

  const auto world = World::Make(32, 1920, 40);
  // A line is far longer than a piece of 64 bytes, so the codec has to ask for more data in the
  // middle of it.
  ASSERT_EQ(host::DecompressionSequence(loop.description.get(), *world, {.piece_bytes = 64}).Draw(loop.frame),
            ResultOK);
  EXPECT_TRUE(std::ranges::equal(world->Bytes(), loop.picture->Bytes()));
}

TEST(AnimationCompressor, AFrameTooLongForItsLengthIsAnError) {
  const auto picture = World::Make(32, 2048, 2048);
  // Every second pixel differs from its neighbours, which leaves no runs. The pixels alone then
  // fill 2048 * 2048 * 4 = 16777216 bytes, one more than a length of 24 bits can tell.
  for (int i = 0; i < 2048 * 2048; i += 2) picture->Bytes()[4 * i] = 1;
  // The overflow has to be noticed whether the frame is written at once, in bands or through a
  // flush buffer.
  for (const CompressionOptions& options :
       {CompressionOptions{}, {.band_height = 512}, {.flush_buffer_bytes = 9000}}) {
    CompressionSequence sequence(host::NewDescription(kCodec, 2048, 2048, 32).get(), options);
    EXPECT_EQ(sequence.Compress(picture->View(), FrameKind::kKey), ErrCodecFailed);
  }
}

// The picture drifts by less than the tolerance from frame to frame, and by far more in all.
TEST(AnimationCompressor, LowerQualityShrinksFramesAndTheErrorStaysWithinTheTolerance) {
  constexpr int kSpatial = 6, kTemporal = 2;
  Loop loop(64, 8, 24, {.spatial_quality = 0x200, .temporal_quality = 0x300});
  test::Random random;
  const std::span<uint8_t> bytes = loop.picture->Bytes();
  // A slope that rises by 1 every two pixels, with a little noise on top. The values start below
  // 40, so the 20 steps of drift cannot overflow a byte.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 256 / 8 + random.Below(3);

  for (int frame = 0; frame < 20; ++frame) {
    ASSERT_EQ(loop.Code(FrameKind::kDifference), ResultOK);
    // Half of what the colours would take uncompressed: 768 of 1536 bytes.
    EXPECT_LT(loop.frame.size(), 64 * 8 * 3 / 2u);
    const Bytes source = loop.picture->ToRGB(), shown = loop.shown->ToRGB();
    for (size_t i = 0; i < source.size(); i += 3) {
      const double error =
          std::hypot(source[i] - shown[i], source[i + 1] - shown[i + 1], source[i + 2] - shown[i + 2]);
      // A step of 1 in all three colours is a distance of about 1.73, below the temporal 2, but 19
      // steps add up to about 33. A compressor that compared with the last source instead of what
      // is shown would let the error grow past 8.
      ASSERT_LE(error, frame == 0 ? kSpatial : kSpatial + kTemporal);
    }
    for (uint8_t& byte : bytes) ++byte;
  }
}

TEST(AnimationCompressor, HeadersAndSimilarityTellWhatChanged) {
  Loop loop(1, 20, 32);
  ASSERT_EQ(loop.Code(FrameKind::kKey), ResultOK);
  EXPECT_EQ(loop.frame[0], 0x40);
  EXPECT_EQ(loop.compressor.Similarity(), 0);

  ASSERT_EQ(loop.Code(FrameKind::kDifference), ResultOK);
  // Nothing has changed, so the chunk holds the end marker alone.
  EXPECT_EQ(loop.frame, test::AnimationChunk({0}));
  EXPECT_EQ(loop.compressor.Similarity(), 255 * kFixedOne);

  loop.picture->Row(3)[3] = loop.picture->Row(6)[3] = 9;
  ASSERT_EQ(loop.Code(FrameKind::kDifference), ResultOK);
  EXPECT_EQ(loop.frame, test::AnimationChunk(
                            3, 4, {1, 1, 0, 0, 0, 9, 0xFF, 1, 0xFF, 1, 0xFF, 1, 1, 0, 0, 0, 9, 0xFF, 0}));
  // 18 of the 20 lines are unchanged: 18 * 256 / 20 is 230, less 1 is 229. By the same sum an
  // unchanged picture gives 255.
  EXPECT_EQ(loop.compressor.Similarity(), (18 * 256 / 20 - 1) * kFixedOne);

  // One unit in 300 unchanged is less than a 256th, and still counts as 1.
  Loop wide(300, 1, 32);
  ASSERT_EQ(wide.Code(FrameKind::kKey), ResultOK);
  for (int x = 1; x < 300; ++x) wide.picture->Row(0)[4 * x + 3] = 9;
  ASSERT_EQ(wide.Code(FrameKind::kDifference), ResultOK);
  EXPECT_EQ(wide.compressor.Similarity(), kFixedOne);
}

TEST(AnimationCompressor, ProceduresSeeEveryLineAndTheirFailuresAreTold) {
  std::vector<std::pair<int, Fixed16>> progress;
  const auto note = [&](ProgressMessage message, Fixed16 done) {
    progress.emplace_back(message, done);
    return ResultOK;
  };
  Loop loop(1, 2, 16, {.flush_buffer_bytes = 64, .progress = note});
  ASSERT_EQ(loop.Code(FrameKind::kKey), ResultOK);
  EXPECT_EQ(loop.frame, test::AnimationChunk({1, 1, 0, 0, 0xFF, 1, 1, 0, 0, 0xFF, 0}));
  // Two lines give two updates, at 0 and at one half, between the opening and the closing message.
  EXPECT_EQ(progress, (decltype(progress){{0, 0}, {1, 0}, {1, kFixedOne / 2}, {2, 0}}));

  // The chunk's start, two lines, the end marker, a move, the chunk word, a move.
  size_t call = 0;
  for (const ResultCode expected : {ErrAborted, ErrDataProcFailed, ErrDataProcFailed, ErrDataProcFailed,
                                    ErrAborted, ErrDataProcFailed, ErrAborted}) {
    // A new Loop for each round starts the count of flush calls afresh. The chunk word holds the
    // length, which is known only after the end marker, hence the moves around it.
    EXPECT_EQ(Loop(1, 2, 16, {.flush_buffer_bytes = 64, .failing_flush = ++call}).Code(FrameKind::kKey),
              expected)
        << call;
  }
  // A refusal at the start stops the frame there.
  const auto refuse = [](ProgressMessage, Fixed16) { return ErrAborted; };
  EXPECT_EQ(Loop(1, 2, 16, {.progress = refuse}).Code(FrameKind::kKey), ErrAborted);
}

TEST(AnimationCompressor, TheImageMapAnswersProbesEvenWhereNothingIsCoded) {
  const auto map = World::Make(8, 99, 40);
  std::ranges::copy(test::Random().Noise(map->Bytes().size()), map->Bytes().begin());
  const auto codec = test::Open(kImageDecompressorType, kCodec);
  for (const int band_height : {0, 7}) {
    Loop loop(99, 40, 1, {.band_height = band_height, .image_map = map.get()});  // The map is far the larger.
    ASSERT_EQ(loop.Code(FrameKind::kKey), ResultOK);
    // The picture has not changed, so this frame codes no line and still has to carry the map.
    ASSERT_EQ(loop.Code(FrameKind::kDifference), ResultOK);
    EXPECT_LE(loop.frame.size(), loop.compressor.WorstCaseSize());
    // Points give the row first. In bands of 7 lines, row 17 lies in the third band and row 39 in
    // the last, which has just 5 lines.
    for (const Point16 point : {Point16{0, 0}, {17, 54}, {39, 98}}) {
      uint8_t hit = 0;
      EXPECT_EQ(
          host::Call(codec.get(), kProbePoint, loop.description.get(), loop.frame.data(), 0, point, &hit),
          ResultOK);
      EXPECT_EQ(hit, map->Row(point.v)[point.h]);
    }
  }
}

// One line in one piece, asked of the codec itself.
CompressParamBlock OneLine(ImageDescHandle description, Bytes& out, CodecCapsRecord& caps,
                           const PixelMapRecord& source) {
  return {
      .description = description,
      .data = out.data(),
      .buffer_size = static_cast<int32_t>(out.size()),
      .stop_line = 1,
      .conditions = kConditionFirstBand | kConditionLastBand,
      .capabilities = &caps,
      .source = source,
      .spatial_quality = kQualityLossless,
  };
}

// Where the source's bounds begin to the left of its pixels. Below 8 bits the picture starts at the unit that
// holds its first pixel; from 8 bits on at that pixel itself.
TEST(AnimationCompressor, ThePictureStartsWhereTheSourceBoundsSay) {
  const struct {
    PixelFormat depth;
    // For example, at 1 bit a unit is 16 pixels in 2 bytes, so pixel 20 lies in the unit at byte
    // 2; at 16 bits pixel 3 is at byte 6.
    int left, first_byte;
  } cases[] = {{1, 20, 2}, {1, 24, 2}, {4, 10, 4}, {8, 2, 2}, {8, 7, 7}, {16, 3, 6}, {32, 1, 4}};
  const auto codec = test::Open(kImageCompressorType, kCodec);
  Bytes row(32);
  // Each byte differs from the others, so a picture read from the wrong place cannot match.
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", left " << c.left);
    const int unit_bytes = c.depth == 1 || c.depth == 16 ? 2 : 4;
    const int width = unit_bytes * 8 / static_cast<int>(c.depth);  // One unit.
    const auto description = host::NewDescription(kCodec, width, 1, static_cast<int>(c.depth));
    CodecCapsRecord caps = {};
    Bytes out(64);
    CompressParamBlock params =
        OneLine(description.get(), out, caps,
                host::PixelMapOf({row.data(), 32, {0, static_cast<int16_t>(c.left), 1, 100}, c.depth}));
    ASSERT_EQ(host::Call(codec.get(), kCheckCompressRequest, &params), ResultOK);
    ASSERT_EQ(host::Call(codec.get(), kCompressBand, &params), ResultOK);

    // A key frame of one line in one piece, which codes its one unit as a literal.
    const Bytes unit(row.begin() + c.first_byte, row.begin() + c.first_byte + unit_bytes);
    // At 1 bit the codes are words: the top bit opens a line, the next seven bits skip and the low
    // byte counts. No 0xFF closes the line, and 0x8000 ends the frame.
    const Bytes line = c.depth == 1 ? test::ByteWriter().Big16(0x8001).Add(unit).Big16(0x8000)
                                    : test::ByteWriter().Byte(1).Byte(1).Add(unit).Byte(0xFF).Byte(0);
    // The length counts the header and the end marker too. At 16 bits the line takes 6 bytes,
    // which makes 20.
    const Bytes frame = test::ByteWriter()
                            .Big32(0x40000000 | static_cast<uint32_t>(14 + line.size()))
                            .Big16(8)
                            .Big16(0)
                            .Big16(0)
                            .Big16(1)
                            .Big16(0)
                            .Add(line);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + (*description)->data_size), frame);
  }
}

TEST(AnimationCompressor, APreviousFrameCountsOnlyWithTemporalQualityAndItsOwnDepth) {
  const auto codec = test::Open(kImageCompressorType, kCodec);
  const auto description = host::NewDescription(kCodec, 2, 1, 32);
  Bytes pixels(8), previous(8), out(64);
  for (const PixelFormat previous_depth : {32u, 16u}) {
    for (const CodecQuality temporal : {kQualityNormal, CodecQuality{0}}) {
      CodecCapsRecord caps = {};
      CompressParamBlock params =
          OneLine(description.get(), out, caps, host::PixelMapOf({pixels.data(), 8, {0, 0, 1, 2}, 32}));
      params.previous = host::PixelMapOf({previous.data(), 8, {0, 0, 1, 2}, previous_depth});
      params.temporal_quality = temporal;
      ASSERT_EQ(host::Call(codec.get(), kCheckCompressRequest, &params), ResultOK);
      // Without temporal quality there is no previous frame to judge, and the frame is a key frame.
      const bool refused = previous_depth != 32 && temporal != 0;
      EXPECT_EQ(host::Call(codec.get(), kCompressBand, &params), refused ? ErrBadParameter : ResultOK)
          << previous_depth << ", " << temporal;
      if (!refused) {
        // The two frames are alike, so the first byte tells just whether this is a key frame: 0x40
        // if it is, 0 if not.
        EXPECT_EQ(out[0], temporal == 0 ? 0x40 : 0) << previous_depth << ", " << temporal;
      }
    }
  }
}

TEST(AnimationCompressor, KeepsItsMemoryInOrder) {
  // The loop is built inside the job, so that its memory is both taken and given back under the
  // check.
  const auto job = [] {
    Loop loop(8, 2, 32, {.spatial_quality = 1});
    for (const int near_black : {1, 200}) {
      loop.picture->Row(1)[7] = near_black;
      if (const ResultCode error = loop.Code(FrameKind::kDifference)) return error;
      // A blue of 1 is within the tolerance and is shown as the 0 it replaces; 200 is beyond it
      // and arrives unchanged.
      EXPECT_EQ(loop.shown->Row(1)[7], near_black == 1 ? 0 : 200);
    }
    return ResultOK;
  };
  EXPECT_EQ(test::CheckMemoryDiscipline(job), "");
}

}  // namespace
}  // namespace ferrolink::animation
