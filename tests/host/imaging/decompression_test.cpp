// Decompression sequences and the base decompressor.
#include "host/imaging/decompression.h"

#include <gtest/gtest.h>

#include "host/components/host_component.h"
#include "host/imaging/codecs.h"
#include "tests/host/imaging/stripe_codec.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

using test::Bytes;

constexpr Matrix3x3 Placed(int x, int y, int scale = 1) {
  return {scale * kFixedOne, 0, 0, 0, scale * kFixedOne, 0, x * kFixedOne, y * kFixedOne, kFractOne};
}

// Each pixel's grey as a digit; rows end with '|'.
std::string Greys(const World& world) {
  std::string text;
  const Bytes rgb = world.ToRGB();
  for (size_t i = 0; i < rgb.size() / 3; ++i) {
    text += static_cast<char>('0' + rgb[3 * i]);
    if ((i + 1) % world.Bounds().Width() == 0) text += '|';
  }
  return text;
}

UniqueWorld Nines(PixelFormat format = kFormatARGB, int width = 4, int height = 4) {
  UniqueWorld world = World::Make(format, width, height);
  Fill(world->View(), world->Bounds(), MakeArgb(9, 9, 9));
  return world;
}

// A lambda without captures turns into a plain procedure pointer, so the vector travels as the
// slot. It must outlive the sequence, which may still complete a frame while being destroyed.
CompletionProcRecord NoteIn(std::vector<ResultCode>& results) {
  return {[](ResultCode result, uint16_t, Slot list) {
            FromSlot<std::vector<ResultCode>&>(list).push_back(result);
            return ResultOK;
          },
          ToSlot(&results)};
}

class Decompression : public testing::Test {
 protected:
  test::StripeScript script;
  UniqueDescription description = NewDescription(test::kStripeCodec, 2, 2, 24);
  UniqueDescription tall = NewDescription(test::kStripeCodec, 1, 5, 24);
  UniqueWorld world = Nines();
};

TEST_F(Decompression, DrawsDirectlyOnlyWhenTheCodecDoesItAll) {
  const Region diagonal({0, 0, 4, 4}, [](int x, int y) { return x == y; });
  const ColorRGB16 half = ColorRGB16::FromBytes(128, 128, 128);
  // Every case draws {1, 2} and then {3, 0}. A stripe of 0 leaves its line alone, so the 2 x 2
  // picture ends as 3s above 2s; placed at (1, 2) it gives 9339 and 9229 in the last two rows. The
  // doubled cases show that the pixels are the same whether the codec or the host does the work.
  const struct {
    const char* what;
    DecompressionOptions options;
    bool direct;
    const char* picture;
    uint32_t flags = 0;
    // Extra columns and rows that the codec draws past the picture. With 1, the 2 x 2 picture
    // covers 3 x 3 pixels if drawn directly, which needs the caller's leave and room in the world:
    // at (2, 0) the extra column would be column 4, and the world ends at 3.
    int16_t margin = 0;
    PixelFormat format = kFormatARGB;
  } cases[] = {
      {"plain", {.matrix = Placed(1, 2), .mode = kModeDitherFlag}, true, "9999|9999|9339|9229|"},
      {"other format", {}, false, "3399|2299|9999|9999|", 0, 0, kFormatBGR},
      {"partly outside", {.matrix = Placed(3, -1)}, false, "9992|9999|9999|9999|", kCapsClipsToRectangle},
      {"part of the picture", {.source_rect = Rect16{0, 1, 2, 2}}, false, "9399|9299|9999|9999|"},
      {"margin", {}, false, "3399|2299|9999|9999|", 0, 1},
      {"margin allowed", {.may_draw_margin = true}, true, "3339|2229|2229|9999|", 0, 1},
      {"margin outside",
       {.matrix = Placed(2, 0), .may_draw_margin = true},
       false,
       "9933|9922|9999|9999|",
       0,
       1},
      {"doubled by the host", {.matrix = Placed(0, 0, 2)}, false, "3333|3333|2222|2222|"},
      {"doubled by the codec", {.matrix = Placed(0, 0, 2)}, true, "3333|3333|2222|2222|", kCapsScales},
      {"turned over", {.matrix = Placed(2, 2, -1)}, false, "2299|3399|9999|9999|", kCapsScales},
      {"mask", {.mask = diagonal}, false, "3999|9299|9999|9999|"},
      {"mask that hides nothing", {.mask = Region({0, 0, 3, 3})}, true, "3399|2299|9999|9999|"},
      {"blend", {.mode = kModeBlend, .color = half}, false, "3399|3399|9999|9999|"},
      {"alpha mode without alpha", {.mode = kModeStraightAlpha}, false, "3399|2299|9999|9999|"},
      {"offscreen wanted", {}, false, "3399|2299|9999|9999|", kCapsNeedsOffscreen},
  };
  for (const auto& [what, options, direct, picture, flags, margin, format] : cases) {
    SCOPED_TRACE(what);
    script.capabilities.flags = flags;
    script.capabilities.extend_width = script.capabilities.extend_height = margin;
    world = Nines(format);
    DecompressionSequence sequence(description.get(), *world, options);
    ASSERT_EQ(sequence.Draw(Bytes{1, 2}), ResultOK);
    ASSERT_EQ(sequence.Draw(Bytes{3, 0}), ResultOK);
    EXPECT_EQ(sequence.DrawsDirectly(), direct);
    EXPECT_EQ(Greys(*world), picture);
  }
}

TEST_F(Decompression, IndexesGoDirectlyOnlyToTheSameColorsOrThroughTheCodecsRemapping) {
  script.capabilities.wanted_pixel_size = 8;
  const Colors own = {{1, 2, 3}};
  description = NewDescription(test::kStripeCodec, 2, 2, 8, own);
  // The codec writes indexes into the description's table. In a world with another table they
  // would mean other colours, so they go through a buffer unless the codec remaps them itself.
  for (const auto& [colors, flags, direct] :
       {std::tuple(own, 0U, true), {Colors(), 0U, false}, {Colors(), kCapsRemapsColors, true}}) {
    script.capabilities.flags = flags;
    world = World::Make(8, 2, 2, colors);
    DecompressionSequence sequence(description.get(), *world);
    ASSERT_EQ(sequence.Negotiate(), ResultOK);
    EXPECT_EQ(sequence.DrawsDirectly(), direct);
  }
}

TEST_F(Decompression, GivesTheCodecItsMaskAndTheCurrentWorld) {
  script.capabilities.flags = kCapsMasks;
  script.on_prepare = [&](DecompressParamBlock& params) {
    EXPECT_EQ(&World::Current(), world.get());
    EXPECT_EQ(params.mask->bounds, (Rect16{1, 1, 3, 3}));
    // The mask's first bit is the rectangle's left pixel, here column 1. Row 1 of the diagonal
    // keeps column 1, the first bit, 0x80; row 2 keeps column 2, the second bit, 0x40.
    EXPECT_EQ(params.mask->bits[0], 0x80);
    EXPECT_EQ(params.mask->bits[params.mask->row_bytes], 0x40);
    EXPECT_FALSE((*params.mask_region)->IsRectangle());
    return ResultOK;
  };
  const Region diagonal(world->Bounds(), [](int x, int y) { return x == y; });
  EXPECT_EQ(DecompressionSequence(description.get(), *world, {.matrix = Placed(1, 1), .mask = diagonal})
                .Draw(Bytes{1, 2}),
            ResultOK);
  EXPECT_EQ(script.TakeCalls(), "NIPRF");
  EXPECT_NE(&World::Current(), world.get());
}

TEST_F(Decompression, ACodecThatTransformsDrawsOverWhatTheDestinationShows) {
  script.capabilities.flags = kCapsTransforms | kCapsDrawsOverDestination;
  world = Nines(kFormatBGR);
  DecompressionSequence sequence(description.get(), *world, {.matrix = Placed(0, 0, 2)});
  // The 0 leaves the first line alone, which doubled is rows 0 and 1. They show 9s only if the
  // buffer was filled from the destination before the codec drew.
  ASSERT_EQ(sequence.Draw(Bytes{0, 2}), ResultOK);
  EXPECT_EQ(Greys(*world), "9999|9999|2222|2222|");
  // The codec applies the matrix itself, so its buffer is as large as the destination and not as
  // the 2 x 2 picture.
  EXPECT_EQ(sequence.Buffer()->Bounds(), world->Bounds());
}

// A 4:2:2 pair written only in part keeps the luma of the pixel that is left out, and its chroma becomes the
// mean of the one written and the one that the pair had.
TEST_F(Decompression, APairOfThePackedFormatsThatTheRectangleCutsKeepsItsOtherPixel) {
  constexpr int kWidth = 8, kHeight = 2;
  constexpr uint8_t kBlue = 168, kRed = 68, kGrey = 128;  // The sentinel pairs' chroma, and that of grey.
  // A whole pair takes grey's 128. With one pixel drawn, blue becomes (168 + 128) / 2 = 148 and
  // red (68 + 128) / 2 = 98. The signed format's flip is applied to the result, not before the
  // mean.
  const auto chroma_of = [](int drawn, uint8_t kept) {
    return drawn == 2 ? kGrey : drawn ? (kept + kGrey) / 2 : kept;
  };
  for (const PixelFormat format : {kFormatYUVS, kFormatYUVU}) {
    const uint8_t flip = format == kFormatYUVU ? 0x80 : 0;
    for (const auto& [left, width] : {std::pair(1, 2), {2, 3}, {1, 3}, {3, 1}}) {
      SCOPED_TRACE(testing::Message() << format << " " << left << "+" << width);
      world = World::Make(format, kWidth, kHeight);
      Bytes expected;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; x += 2) {
          const auto inside = [&](int column) { return column >= left && column < left + width; };
          const int drawn = inside(x) + inside(x + 1);
          std::ranges::copy(
              Bytes{uint8_t(200 + x), uint8_t(kBlue ^ flip), uint8_t(201 + x), uint8_t(kRed ^ flip)},
              world->Row(y).begin() + 2 * x);
          for (const uint8_t byte : {inside(x) ? y + 1 : 200 + x, chroma_of(drawn, kBlue) ^ flip,
                                     inside(x + 1) ? y + 1 : 201 + x, chroma_of(drawn, kRed) ^ flip})
            expected.push_back(byte);
        }
      }
      DecompressionSequence sequence(NewDescription(test::kStripeCodec, width, kHeight, 24).get(), *world,
                                     {.matrix = Placed(left, 0)});
      ASSERT_EQ(sequence.Draw(Bytes{1, 2}), ResultOK);
      EXPECT_FALSE(sequence.DrawsDirectly());
      // Comparing every byte also catches changes outside the rectangle. It relies on rows of
      // exactly 16 bytes, without padding.
      EXPECT_EQ(Bytes(world->Bytes().begin(), world->Bytes().end()), expected);
    }
  }
}

// A codec draws an odd width of 4:2:2 as a whole pair, so it may draw there directly only where the row ends.
TEST_F(Decompression, ACodecThatDrawsWholePairsGoesDirectlyOnlyWhereTheRectangleEndsAPair) {
  script.wanted_formats = {kFormatYUVS};
  constexpr uint8_t kSentinel = 200;
  // Whole pairs would spoil pixel 3 in the second case and pixel 5 in the third, and the fourth
  // starts in the middle of a pair. In the last, the other half of the pair lies past the end of
  // the row.
  const struct {
    int world_width, left, width;
    bool direct;
  } cases[] = {{8, 0, 4, true}, {8, 0, 3, false}, {8, 2, 3, false}, {8, 1, 2, false}, {3, 0, 3, true}};
  for (const auto& [world_width, left, width, direct] : cases) {
    SCOPED_TRACE(testing::Message() << world_width << ": " << left << "+" << width);
    world = World::Make(kFormatYUVS, world_width, 1);
    std::ranges::fill(world->Bytes(), kSentinel);
    DecompressionSequence sequence(NewDescription(test::kStripeCodec, width, 1, 24).get(), *world,
                                   {.matrix = Placed(left, 0)});
    ASSERT_EQ(sequence.Draw(Bytes{1}), ResultOK);
    EXPECT_EQ(sequence.DrawsDirectly(), direct);
    // The even bytes are luma. Chroma is not compared, since a neighbour in a cut pair may have
    // its own changed.
    for (int x = 0; x < world_width; ++x)
      EXPECT_EQ(world->Row(0)[2 * x], x >= left && x < left + width ? 1 : kSentinel) << x;
  }
}

TEST_F(Decompression, BandsCarryTheirPlaceDataAndConditions) {
  world = Nines(kFormatARGB, 1, 6);
  DecompressionSequence sequence(tall.get(), *world, {.matrix = Placed(0, 1), .band_height = 1});
  ASSERT_EQ(sequence.Draw(Bytes{1, 2, 3, 4, 5}), ResultOK);
  ASSERT_EQ(sequence.Draw(Bytes{0, 6, 0, 7, 0}), ResultOK);
  EXPECT_EQ(Greys(*world), "9|1|6|3|7|5|");
  EXPECT_EQ(script.TakeCalls(), "NIPRFPRFPRFPRFPRFPRF");
  // Bit 0 is set in entries 0 and 3, the first bands of the two frames, and bit 1 in entries 2 and
  // 5, the last bands.
  const uint32_t conditions[] = {0xB7D, 0x20, 0x22, 0x21, 0x20, 0x22};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(script.bands[i].conditions, conditions[i]) << i;
    EXPECT_EQ(script.bands[i].buffer_size, 5 - i % 3 * 2) << i;
    EXPECT_EQ(script.bands[i].frame_number, 1 + i / 3) << i;
  }
}

TEST_F(Decompression, WholeBandsAboveTheSourceRectangleAreNotDrawn) {
  world = Nines(kFormatARGB, 1, 5);
  DecompressionSequence sequence(tall.get(), *world, {.source_rect = Rect16{3, 0, 4, 1}});
  ASSERT_EQ(sequence.Draw(Bytes{1, 2, 3, 4, 5}), ResultOK);
  EXPECT_EQ(Greys(*sequence.Buffer()), "0|0|3|4|5|");
  EXPECT_EQ(Greys(*world), "9|9|9|4|9|");
}

TEST_F(Decompression, DataComeInPiecesAndProgressCanStopAFrame) {
  world = Nines(kFormatARGB, 1, 5);
  std::vector<int> messages;
  ResultCode answer = ResultOK;
  // Both variables are held by reference, so the test can change the answer between frames.
  const auto progress = [&](ProgressMessage message, Fixed16) { return messages.push_back(message), answer; };
  DecompressionSequence sequence(tall.get(), *world,
                                 {.band_height = 4, .piece_bytes = 2, .progress = progress});
  ASSERT_EQ(sequence.Draw(Bytes{1, 2, 3, 4, 5}), ResultOK);
  EXPECT_EQ(messages, (std::vector<int>{kProgressStart, kProgressEnd, kProgressStart, kProgressEnd}));
  EXPECT_EQ(sequence.Pieces()->Requests().size(), 5U);
  // Five lines need five bytes. The two that came have already reached the world, which is why the
  // final picture begins with two 6s.
  EXPECT_EQ(sequence.Draw(Bytes{6, 6}), ErrDataProcFailed);
  EXPECT_EQ(sequence.Queue(Bytes{6}), ErrCannotSchedule);
  answer = ErrBadParameter;
  // The procedure's ErrBadParameter comes back as ErrAborted, and the frame stops before any 7 is
  // drawn.
  EXPECT_EQ(sequence.Draw(Bytes{7, 7, 7, 7, 7}), ErrAborted);
  EXPECT_EQ(Greys(*world), "6|6|3|4|5|");
}

TEST(PieceLoader, FollowsThePointerPassesOverBytesAndPadsTheEnd) {
  const Bytes frame = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Requests for no bytes count too: six calls to load follow, and the last is the one that fails.
  PieceLoader loader(frame, 3, /*failing_request=*/6);
  const DataProcRecord load = loader.Procedure();
  const uint8_t* data = loader.Data() + 2;
  ASSERT_EQ(load(&data, 2), ResultOK);
  EXPECT_EQ(Bytes(data, data + 2), (Bytes{2, 3}));
  ++data;
  ASSERT_EQ(load(&data, 0), ResultOK);
  // Without a pointer the loader only moves on: 3 + 5 = 8, so the next request gets bytes 8 and 9
  // and then two zeros past the end of the ten.
  ASSERT_EQ(load(nullptr, 5), ResultOK);
  ASSERT_EQ(load(&data, 4), ResultOK);
  EXPECT_EQ(Bytes(data, data + 4), (Bytes{8, 9, 0, 0}));
  data += 2;
  EXPECT_EQ(load(&data, 1), ErrEndOfFile);
  EXPECT_EQ(load(&data, 0), ErrFileUnreadable);
}

TEST_F(Decompression, QueuedFramesAreDrawnLaterInOrderAndEachCompletesOnce) {
  const Bytes first = {1, 2}, second = {3, 0}, damaged = {test::kDamagedStripe};
  for (const PixelFormat format : {kFormatARGB, kFormatBGR}) {
    world = Nines(format, 2, 2);
    std::vector<ResultCode> results;
    const FrameOptions noted = {.completion = NoteIn(results)};
    {
      DecompressionSequence sequence(description.get(), *world);
      ASSERT_EQ(sequence.Negotiate(), ResultOK);
      script.TakeCalls();
      for (const Bytes* frame : {&first, &damaged, &second})
        ASSERT_EQ(sequence.Queue(*frame, noted), ResultOK);
      // Refused in preparation, the frame completes at once, which puts ErrNoFreeFrame first in
      // the results although three frames were queued before it.
      script.on_prepare = [](DecompressParamBlock&) { return ErrNoFreeFrame; };
      EXPECT_EQ(sequence.Queue(first, noted), ErrNoFreeFrame);
      script.on_prepare = nullptr;
      // L comes once, with the first waiting frame, and U once, when none is left. The two frames
      // queued next add only a P each, and the refused one a P and an F.
      EXPECT_EQ(script.TakeCalls(), "PLPPPF");
      EXPECT_TRUE(sequence.Busy());
      EXPECT_EQ(Greys(*world), "99|99|");

      // The damaged frame gives the flush its error but does not hold up the next one: {1, 2} and
      // then {3, 0} leave 3s above 2s.
      EXPECT_EQ(sequence.Flush(), ErrBadCompressedData);
      EXPECT_EQ(script.TakeCalls(), "RFRFRFU");
      EXPECT_FALSE(sequence.Busy());
      EXPECT_EQ(Greys(*world), "33|22|");
      ASSERT_EQ(sequence.Queue(first, noted), ResultOK);
    }
    // Queued but never flushed, the frame ends without an R, completes with ErrAborted and leaves
    // the world as it was.
    EXPECT_EQ(script.TakeCalls(), "PLFU");
    EXPECT_EQ(Greys(*world), "33|22|");
    EXPECT_EQ(results, (std::vector{ErrNoFreeFrame, ResultOK, ErrBadCompressedData, ResultOK, ErrAborted}));
  }
}

TEST_F(Decompression, ServicesTakeThePictureAlongWhenTheMatrixChanges) {
  const Bytes first = {1, 2}, second = {3, 0};
  const auto job = [&] {
    world = Nines();
    SequenceId id;
    ResultCode error =
        BeginImageDecompression(&id, description.get(), first.data(), 2, world->Port(), nullptr, nullptr,
                                nullptr, kModeCopy, nullptr, 0, kQualityNormal, kAnyCodec);
    if (error) return error;
    error = DecompressImageFrame(id, first.data(), 2, 0, nullptr, nullptr, nullptr);
    const Matrix3x3 moved = Placed(2, 2);
    ChangeSequenceMatrix(id, &moved);
    // A size of 0 does not mean an empty frame here: the stripes are drawn all the same.
    if (!error) error = DecompressImageFrame(id, second.data(), 0, 0, nullptr, nullptr, nullptr);
    // The second frame brings 3s for its first line only. The 2s below them come from the first
    // frame, which was drawn at (0, 0), so the change of matrix has to carry the earlier picture
    // along.
    EXPECT_TRUE(error || Greys(*world) == "1199|2299|9933|9922|");
    EXPECT_EQ(EndImageDecompression(id), ResultOK);
    EXPECT_EQ(DecompressImageFrame(id, first.data(), 2, 0, nullptr, nullptr, nullptr), ErrBadParameter);
    world.reset();
    return error;
  };
  EXPECT_EQ(test::CheckMemoryDiscipline(job), "");
}

// Has no base, lists its formats and reports no frame.
struct BareCodec : HostComponent {
  static constexpr auto Methods() {
    return std::array{Method<&BareCodec::Check>(ImageCodecCalls::kCheckDecompressRequest),
                      Method<&BareCodec::Draw>(ImageCodecCalls::kDecompressBand)};
  }
  ResultCode Check(DecompressParamBlock* params) {
    params->wanted_formats = HandleOf<PixelFormat>(list.get());
    return ResultOK;
  }
  ResultCode Draw(DecompressParamBlock* params) {
    *params->destination.base = *params->data;
    return ResultOK;
  }
  // The 0 ends the list before the world's own ARGB. The single byte that Draw writes turns up as
  // grey 5; in ARGB it would have been the first pixel's alpha.
  UniqueBlock<> list = BlockOf(test::ByteWriter().Little32(40).Little32(0).Little32(kFormatARGB).Get());
};

TEST_F(Decompression, DrivesACodecWithoutABase) {
  static const Component kBare = RegisterHostComponent<BareCodec>(kImageDecompressorType, "bare"_tag, "Bare");
  std::vector<ResultCode> results;
  DecompressionSequence sequence(NewDescription(kRawCodecType, 2, 1, 40).get(), *world, {.codec = kBare});
  // No Flush is needed: as the codec reports no frame, the picture is drawn and completed before
  // this call returns.
  EXPECT_EQ(sequence.Queue(Bytes{5, 6}, {.completion = NoteIn(results)}), ResultOK);
  EXPECT_EQ(Greys(*world), "5099|9999|9999|9999|");
  EXPECT_EQ(results, std::vector{ResultOK});
}

TEST_F(Decompression, UncompressedDataNeedNoCodecAndOthersReportAMissingOne) {
  const UniqueWorld source = World::Make(4, 3, 2, {{}, ColorRGB16::FromBytes(7, 7, 7)});
  // Two pixels share a byte, the left one in the high half, so byte 1 gives pixel 2 colour 1: the
  // 7 at the end of 9007.
  source->Row(1)[1] = 0x10;
  ASSERT_EQ(CreateImageDescription(source->Port()->pixel_map, Out(description)), ResultOK);
  DecompressionSequence raw(description.get(), *world, {.matrix = Placed(1, 0)});
  EXPECT_EQ(raw.DrawUnsized(source->Bytes().data()), ResultOK);
  EXPECT_EQ(Greys(*world), "9000|9007|9999|9999|");
  EXPECT_EQ(raw.Draw(Bytes(3)), ErrBadCompressedData);

  EXPECT_EQ(DecompressionSequence(NewDescription("none"_tag, 1, 1, 8).get(), *world).Draw(Bytes{1}),
            ErrNoCodec);
  // A negative width is refused at construction, a vast picture only when a frame is drawn.
  EXPECT_EQ(DecompressionSequence(NewDescription(test::kStripeCodec, -1, 1, 8).get(), *world).Status(),
            ErrBadParameter);
  EXPECT_EQ(
      DecompressionSequence(NewDescription(test::kStripeCodec, 32767, 32767, 8).get(), *world).Draw(Bytes{1}),
      ErrOutOfMemory);
  EXPECT_EQ(DecompressionSequence(tall.get(), *world).Draw({}), ErrBadCompressedData);
}

}  // namespace
}  // namespace ferrolink::host
