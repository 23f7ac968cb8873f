/*
 * Checks what a CompressionSequence hands to a scripted codec and which coded bytes come back. The
 * fixture paints a picture with one grey a line, and the codec turns a line into one byte, so a
 * frame reads as a list of greys in which 0 is a line that has not changed. A test may first set
 * the script, then codes pictures in order through one sequence and looks at the bytes, the
 * recorded parameters or the calls.
 */
#include "host/imaging/compression.h"

#include <gtest/gtest.h>

#include "host/imaging/compositor.h"
#include "tests/host/imaging/stripe_codec.h"

namespace ferrolink::host {
namespace {

using test::Bytes;

class Compression : public testing::Test {
 protected:
  // Codes a picture with these greys for its lines. Empty after a failure.
  Bytes Code(CompressionSequence& sequence, const Bytes& greys, FrameKind kind,
             PixelFormat format = kFormatBGR) {
    // The bounds start at row 10 and column 20, so a sequence that took the origin for (0, 0)
    // would read the wrong pixels.
    picture = World::Make(format, Rect16{10, 20, 13, 22});
    for (int16_t y = 10; const uint8_t grey : greys) {
      Fill(picture->View(), {y, 20, int16_t(y + 1), 22}, MakeArgb(grey, grey, grey));
      ++y;
    }
    const ResultCode result = sequence.Compress(picture->View(), kind);
    EXPECT_EQ(result != ResultOK, sequence.Frame().empty());
    return {sequence.Frame().begin(), sequence.Frame().end()};
  }

  test::StripeScript script;
  UniqueDescription description = NewDescription(test::kStripeCodec, 2, 3, 24);
  UniqueWorld picture;
};

TEST_F(Compression, CodesDifferencesOnlyFromAFrameThatSucceeded) {
  for (const CompressionOptions& options :
       {CompressionOptions{}, {.band_height = 1}, {.flush_buffer_bytes = 1}}) {
    CompressionSequence sequence(description.get(), options);
    EXPECT_EQ(Code(sequence, {1, 2, 3}, FrameKind::kDifference), (Bytes{1, 2, 3}));
    EXPECT_EQ(Code(sequence, {1, 5, 3}, FrameKind::kDifference), (Bytes{0, 5, 0}));
    EXPECT_EQ(Code(sequence, {1, 5, 4}, FrameKind::kDifference), (Bytes{0, 0, 4}));
    EXPECT_EQ(Code(sequence, {1, 5, 4}, FrameKind::kKey), (Bytes{1, 5, 4}));
    EXPECT_EQ(Code(sequence, {1, 5, test::kDamagedStripe}, FrameKind::kDifference), Bytes{});
    // The last good frame was also {1, 5, 4}, and a difference from it would be {0, 0, 0}; after
    // the failure every line is coded again.
    EXPECT_EQ(Code(sequence, {1, 5, 4}, FrameKind::kDifference), (Bytes{1, 5, 4}));
  }
}

TEST_F(Compression, CopiesAPictureOnlyForAnotherFormatOrAMargin) {
  for (const auto& [format, margin, copied] :
       {std::tuple(kFormatARGB, 0, false), {kFormatBGRA, 0, true}, {kFormatARGB, 3, true}}) {
    script.capabilities.extend_width = margin;
    CompressionSequence sequence(description.get());
    EXPECT_EQ(Code(sequence, {1, 2, 3}, FrameKind::kKey, format), (Bytes{1, 2, 3}));
    const CompressParamBlock& params = script.compressed_bands.back();
    EXPECT_EQ(params.source.base != picture->Bytes().data(), copied);
    EXPECT_EQ(params.buffer_size, 3);
  }
}

TEST_F(Compression, LeavesThePreviousFrameToACodecThatWritesBack) {
  script.capabilities.flags = kCapsKeepsPreviousFrame;
  CompressionSequence sequence(description.get(), {.spatial_quality = kQualityNormal});
  Code(sequence, {1, 2, 3}, FrameKind::kKey);
  EXPECT_EQ(script.TakeCalls(), "NIPRF");  // A lossy key frame is drawn.
  Code(sequence, {4, 4, 4}, FrameKind::kDifference);
  EXPECT_EQ(script.compressed_bands.back().caller_flags, kCallerWantsWriteBack);
  EXPECT_EQ(GreenOf(sequence.Previous()->View().At(0, 2)), 3);
}

TEST_F(Compression, RefusesAMissingCodecAndAPictureOfAnotherSize) {
  EXPECT_EQ(CompressionSequence(NewDescription("none"_tag, 2, 3, 24).get()).Status(), ErrNoCodec);
  // Two lines, where the description has three.
  EXPECT_EQ(CompressionSequence(description.get()).Compress(World::Make(8, 2, 2)->View(), FrameKind::kKey),
            ErrBadParameter);
}

}  // namespace
}  // namespace ferrolink::host
