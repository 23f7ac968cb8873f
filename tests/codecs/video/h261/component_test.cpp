/*
 * Plays short H.261 clips through the component as the host would and compares the result with the
 * pictures that the test coder has decoded itself. A Clip holds an intra picture and an inter
 * picture that depends on it, so the two have to be drawn in order and by the same codec instance.
 * Most tests go through a DecompressionSequence into a World. Others call an opened instance
 * directly, to reach selectors or to offer destinations that the host would otherwise convert.
 */
#include <gtest/gtest.h>

#include "host/imaging/decompression.h"
#include "host/memory/memory.h"
#include "host/registry/registry.h"
#include "tests/support/canvas.h"
#include "tests/support/h261_coder.h"
#include "tests/support/host.h"

namespace ferrolink::test::h261 {
namespace {

using host::DecompressionSequence;
using host::World;

// An intra picture and an inter picture, and what they come to.
struct Clip {
  explicit Clip(const H261PictureFormat& format) : coder(format) {
    // The coder keeps its last picture, so the intra picture has to be made first; the braces
    // guarantee that order. The second scene is shifted by the same {3, 1} that is given as the
    // vector. Afterwards coder.Decoded() is what a decoder should show after both frames.
    frames = {coder.IntraPicture(Scene(format), 8), coder.InterPicture(Scene(format, {3, 1}), 8, {3, 1})};
  }

  ResultCode Play(DecompressionSequence& sequence) const {
    // An error in the first frame is returned at once, since the second has nothing to predict
    // from without it.
    const ResultCode error = sequence.Draw(frames[0]);
    return error ? error : sequence.Draw(frames[1]);
  }

  Coder coder;
  std::array<Bytes, 2> frames;
};

const Clip& ClipOf(bool cif) {
  // Both clips are coded at the first call and then shared by the tests, which is why they are
  // handed out as const. The index is the flag itself: false gives QCIF and true gives CIF.
  static const Clip clips[] = {Clip(kQcif), Clip(kCif)};
  return clips[cif];
}

host::UniqueDescription Describe(int width, int height) {
  return host::NewDescription(kCodecType, width, height, 24);
}

bool Holds(const World& world, const Clip& clip) {
  // Decoded() is the picture after the inter frame, so this holds only once the whole clip has
  // been played.
  return std::ranges::equal(world.Bytes(), clip.coder.Decoded().Pixels(world.Format()));
}

TEST(H261Component, AnswersItsSelectors) {
  using namespace ImageCodecCalls;
  const host::UniqueInstance codec = Open(kImageDecompressorType, kCodecType);
  ASSERT_TRUE(codec);
  const std::pair<int16_t, int32_t> answers[] = {
      {kVersion, 0x3000B},
      {kAssignTarget, ErrBadSelector},
      {kCompressBand, ErrBadSelector},
      {kMeasureCompressedImage, ErrNotImplemented},
      {kCropCompressedData, ErrCodecFailed},
      {kFlushQueuedFrames, ResultOK},
      {kLastImageCodecCall, ErrBadSelector},
  };
  for (const auto& [selector, answer] : answers)
    EXPECT_EQ(static_cast<int32_t>(Send(codec.get(), selector)), answer) << selector;

  // The base keeps this much for each frame, and decides alone whether frames may be drawn later.
  BandCodecSetupRecord setup = {.can_decompress_asynchronously = true};
  EXPECT_EQ(host::Call(codec.get(), BaseCodecCalls::kInitialize, &setup), ResultOK);
  EXPECT_EQ(setup.frame_record_size, 68u);
  EXPECT_TRUE(setup.can_decompress_asynchronously);

  // What the instances share outlasts all but the last of them.
  Open(kImageDecompressorType, kCodecType).reset();
  CodecInfoRecord info = {};
  EXPECT_EQ(host::Call(codec.get(), kDescribeCodec, &info), ResultOK);
  // The name is a Pascal string: its first byte is the length, and the text starts after it.
  EXPECT_EQ(std::string(info.type_name + 1, info.type_name + 1 + info.type_name[0]), "H.261");
  EXPECT_EQ(host::Call(codec.get(), kDescribeCodec, nullptr), ErrBadParameter);
}

// Nothing of what the instances share stays once the last of them has closed.
TEST(H261Component, TheLastInstanceFreesWhatTheInstancesShare) {
  const Component component = host::FindFirstComponent(kImageDecompressorType, kCodecType);
  // Counting has to start before the instance is opened, so that its blocks are among those that
  // must be gone at the end.
  const host::StrictMemory memory;
  host::UniqueInstance codec = Open(kImageDecompressorType, kCodecType);
  // Without this check the null expected after closing would prove nothing, as the value might
  // never have been set.
  ASSERT_NE(host::ComponentGlobalValue(component), nullptr);
  codec.reset();
  EXPECT_EQ(host::ComponentGlobalValue(component), nullptr);
  EXPECT_EQ(memory.BlocksLeft(), 0);
}

TEST(H261Component, DrawsItsOwnFormatsDirectly) {
  for (const H261PictureFormat& format : {kQcif, kCif}) {
    for (const PixelFormat pixel_format : {kFormatYUVS, kFormatYUVU, kFormatARGB}) {
      const auto world = World::Make(pixel_format, format.width, format.height);
      DecompressionSequence sequence(Describe(format.width, format.height).get(), *world);
      EXPECT_EQ(ClipOf(format.cif).Play(sequence), ResultOK);
      EXPECT_TRUE(sequence.DrawsDirectly()) << pixel_format;
      EXPECT_TRUE(Holds(*world, ClipOf(format.cif))) << format.width << " in " << pixel_format;
    }
  }
}

// The description decides between the two formats, and the picture is cut to it.
TEST(H261Component, DrawsAnySizeAtAnyPlaceInAnyOrderOfChannels) {
  // One column or one row more than 176 x 144 is enough to select CIF, as 177 x 144 and 176 x 145
  // show. A description of 160 x 120 cuts a QCIF picture, and 368 x 296 is larger than CIF, so a
  // strip at the right and bottom has no picture.
  const struct {
    int width, height;
    bool cif;
    PixelFormat format;
  } cases[] = {{160, 120, false, kFormatARGB},
               {176, 144, false, kFormatBGRA},
               {177, 144, true, kFormatARGB},
               {176, 145, true, kFormatRGB},
               {368, 296, true, kFormatARGB}};
  for (const auto& [width, height, cif, format] : cases) {
    const auto world = World::Make(format, width + 20, height + 20);
    Matrix3x3 matrix = kIdentityMatrix;
    matrix.tx = 5 * kFixedOne;
    matrix.ty = 3 * kFixedOne;
    DecompressionSequence sequence(Describe(width, height).get(), *world, {.matrix = matrix});
    ASSERT_EQ(ClipOf(cif).Play(sequence), ResultOK);

    const Picture& picture = ClipOf(cif).coder.Decoded();
    const Bytes pixels = picture.Pixels(kFormatARGB);
    // The bytes start as zero, so the margin and whatever lies beyond the picture are expected to
    // be black.
    Bytes expected((width + 20) * (height + 20) * 3);
    for (int y = 0; y < std::min(height, picture.format.height); ++y) {
      for (int x = 0; x < std::min(width, picture.format.width); ++x)
        std::copy_n(&pixels[(y * picture.format.width + x) * 4 + 1], 3,
                    &expected[((y + 3) * (width + 20) + x + 5) * 3]);
    }
    EXPECT_TRUE(world->ToRGB() == expected) << width << " x " << height;
  }
}

TEST(H261Component, KeepsItsReferenceThroughQueuingAndANewNegotiation) {
  const Clip& clip = ClipOf(false);
  const auto world = World::Make(kFormatYUVS, 176, 144);
  DecompressionSequence sequence(Describe(176, 144).get(), *world);
  // Both frames are queued before the flush, so the inter frame is accepted while the intra frame
  // may still be waiting.
  for (const Bytes& frame : clip.frames) ASSERT_EQ(sequence.Queue(frame), ResultOK);
  EXPECT_EQ(sequence.Flush(), ResultOK);
  EXPECT_TRUE(Holds(*world, clip));

  // A picture of empty GOBs repeats the reference, which a decoder for another format does not have.
  const Bytes repeat = Writer().StartPicture().StartGob(1).StartGob(3).StartGob(5);
  const auto negotiate = [&](int width) {
    const auto description = Describe(width, 144);
    CodecCapsRecord caps = {};
    DecompressParamBlock params = {.description = description.get(), .capabilities = &caps};
    // This goes straight to the codec, so that only its own state changes and the sequence stays
    // as it was.
    EXPECT_EQ(host::Call(sequence.Codec(), BaseCodecCalls::kNegotiateDestination, &params), ResultOK);
    EXPECT_EQ(sequence.Draw(repeat), ResultOK);
  };
  // A width of 160 still means QCIF, so the reference survives. It has to be tried before 352,
  // which selects CIF and gives the reference up; the repeat then shows a fresh picture in place
  // of the clip.
  negotiate(160);
  EXPECT_TRUE(Holds(*world, clip));
  negotiate(352);
  EXPECT_TRUE(std::ranges::equal(world->Bytes(), Picture(kQcif).Pixels(kFormatYUVS)));
}

TEST(H261Component, ReportsWhatItDoesNotDrawAndGoesOn) {
  const Clip& clip = ClipOf(false);
  const auto world = World::Make(kFormatARGB, 176, 144);
  const auto description = Describe(176, 144);
  (*description)->data_size = 1001;
  DecompressionSequence sequence(description.get(), *world);
  ASSERT_EQ(clip.Play(sequence), ResultOK);

  const Bytes cut(clip.frames[0].begin(), clip.frames[0].begin() + 1001);
  EXPECT_EQ(sequence.Draw(cut), ErrBadCompressedData);
  EXPECT_EQ(sequence.DrawUnsized(cut.data()), ErrBadCompressedData);
  // A start code needs a row of zeros, so bytes of ones contain no picture. That is reported as no
  // frame, not as bad data.
  EXPECT_EQ(sequence.Draw(Bytes(40, 0xFF)), ResultNoFrame);
  EXPECT_TRUE(Holds(*world, clip));

  // The world already holds the right picture, so it is overwritten first; otherwise a clip that
  // drew nothing would pass.
  std::ranges::fill(world->Bytes(), 0xAA);
  EXPECT_EQ(clip.Play(sequence), ResultOK);
  EXPECT_TRUE(Holds(*world, clip));
}

// Only the packed formats and 32-bit pixels are drawn; the host converts for the others.
TEST(H261Component, RefusesADestinationOfAnotherFormat) {
  const host::UniqueInstance codec = Open(kImageDecompressorType, kCodecType);
  const Bytes& frame = ClipOf(false).frames[0];
  for (const PixelFormat format : {1, 2, 4, 8, 16, 24}) {
    const Canvas canvas(format, 176, 144);
    EXPECT_EQ(canvas.DrawStraight(codec.get(), Describe(176, 144).get(), frame), ErrUnsupportedDestination)
        << format;
    EXPECT_TRUE(canvas.Pixels() == canvas.Before()) << format;
  }
  // The same instance then draws the same frame in a format it accepts, which shows that the
  // refusals were due to the format and did no lasting harm.
  const Canvas canvas(kFormatARGB, 176, 144);
  EXPECT_EQ(canvas.DrawStraight(codec.get(), Describe(176, 144).get(), frame), ResultOK);
  EXPECT_TRUE(canvas.Pixels() != canvas.Before());
}

// A pixel size that the codec cannot write is refused before the frame is decoded, so the frame after it
// predicts from the picture before it: here a picture of empty GOBs, which repeats its reference.
TEST(H261Component, AFrameRefusedForItsDestinationLeavesTheReference) {
  const host::UniqueInstance codec = Open(kImageDecompressorType, kCodecType);
  const auto description = Describe(176, 144);
  const Clip& clip = ClipOf(false);
  const Canvas first(kFormatARGB, 176, 144), refused(4, 176, 144), repeated(kFormatARGB, 176, 144);
  ASSERT_EQ(first.DrawStraight(codec.get(), description.get(), clip.frames[0], 1), ResultOK);
  EXPECT_EQ(refused.DrawStraight(codec.get(), description.get(), clip.frames[1], 2),
            ErrUnsupportedDestination);
  const Bytes repeat = Writer().StartPicture().StartGob(1).StartGob(3).StartGob(5);
  ASSERT_EQ(repeated.DrawStraight(codec.get(), description.get(), repeat, 3), ResultOK);
  // Had the refused inter frame been decoded, the repeat would show the shifted scene and not the
  // intra picture.
  EXPECT_TRUE(repeated.Pixels() == first.Pixels());
}

TEST(H261Component, KeepsMemoryDiscipline) {
  const auto job = [] {
    const auto world = World::Make(kFormatARGB, kCif.width, kCif.height);
    const auto description = Describe(kCif.width, kCif.height);
    // Either of these can come back empty when memory runs out, and the job then ends with an
    // error before using them.
    if (!world || !description) return ErrOutOfMemory;
    DecompressionSequence sequence(description.get(), *world);
    if (const ResultCode error = ClipOf(true).Play(sequence)) return error;
    // The expected bytes are made once, by the first run that gets this far, and later runs of the
    // job reuse them.
    static const Bytes expected = ClipOf(true).coder.Decoded().Pixels(kFormatARGB);
    EXPECT_TRUE(std::ranges::equal(world->Bytes(), expected));
    return ResultOK;
  };
  EXPECT_EQ(CheckMemoryDiscipline(job), "");
}

}  // namespace
}  // namespace ferrolink::test::h261
