#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/push_slide_movers.h"
#include "frame/records/cpu.h"
#include "tests/support/effects.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

using test::Bytes;
using test::Canvas;
using test::EffectClock;
using test::EffectDescription;
using test::FixedParameter;
using test::Picture;
using test::PixelValues;
using test::TweenedParameter;

constexpr int kWidth = 12, kHeight = 8;

struct Offsets {
  int x0, y0, x1, y1;
};

// What the destination shows with the two pictures at their offsets: the new over the old, else as before.
PixelValues Composed(const Canvas& canvas, const Picture* old_picture, const Picture* new_picture, Offsets at,
                     int width = kWidth, int height = kHeight) {
  PixelValues pixels = canvas.Before();
  const auto covers = [](const Picture* picture, int x, int y) {
    return picture && x >= 0 && y >= 0 && x < picture->width && y < picture->height;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t& pixel = pixels[y * width + x];
      if (covers(new_picture, x - at.x1, y - at.y1)) {
        pixel = new_picture->At(x - at.x1, y - at.y1);
      } else if (covers(old_picture, x - at.x0, y - at.y0)) {
        pixel = old_picture->At(x - at.x0, y - at.y0);
      }
    }
  }
  return pixels;
}

// A push from a side at progress p, by the formulas.
Offsets PushOffsets(int side, double p, int width = kWidth, int height = kHeight) {
  const int down = static_cast<int>(std::lround(p * height)),
            across = static_cast<int>(std::lround(p * width));
  switch (side) {
    case kFromTop: return {0, down, 0, down - height};
    case kFromRight: return {-across, 0, -across + width, 0};
    case kFromBottom: return {0, -down, 0, -down + height};
    default: return {across, 0, across - width, 0};
  }
}

// A slide at an angle: the new picture is still `(1 - p) x travel` away along (sin a, -cos a).
Offsets SlideOffsets(double degrees, double p, double travel) {
  const double radians = degrees * std::numbers::pi / 180, left = (1 - p) * travel;
  return {0, 0, static_cast<int>(std::lround(std::sin(radians) * left)),
          static_cast<int>(std::lround(-std::cos(radians) * left))};
}

class PushSlide : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::StartHost(); }

  // Draws one frame of the effect at a time of the clock, at the size and place that `shape_` gives.
  ResultCode Draw(FourCharTag effect, const Bytes& description, int64_t time,
                  PixelFormat format = kFormatBGRA, SourceDataEntry* sources = nullptr) {
    const auto [width, height, left] = shape_;
    canvas_.emplace(format, width, height, host::Colors{}, left);
    old_picture_.emplace(format, width, height, 2);
    new_picture_.emplace(format, width, height, 3);
    old_source_.SetStill(old_picture_->description.get(), old_picture_->pixels);
    new_source_.SetStill(new_picture_->description.get(), new_picture_->pixels);
    const auto frame = host::NewDescription(effect, width, height, 32);
    auto sequence = canvas_->Begin(frame.get());
    sequence.SetTimeBase(&clock_.clock);
    sequence.SetSources(sources ? sources : old_source_.Entry(new_source_.Entry()));
    const ResultCode result = sequence.Draw(description, clock_.At(time));
    // The movers write the destination's own format, so nothing is drawn twice.
    EXPECT_TRUE(sequence.DrawsDirectly());
    return result;
  }

  PixelValues Expected(Offsets at) const {
    return Composed(*canvas_, &*old_picture_, &*new_picture_, at, shape_.width, shape_.height);
  }

  struct Shape {
    int width = kWidth, height = kHeight;
    int left = 8;  // Of the destination within its world, in pixels.
  } shape_;
  std::optional<Canvas> canvas_;
  std::optional<Picture> old_picture_, new_picture_;
  host::EffectSource old_source_{test::kOldSource}, new_source_{test::kNewSource};
  EffectClock clock_;
};

TEST_F(PushSlide, PushesFromEachSideAlongTheClock) {
  for (const int side : {kFromTop, kFromRight, kFromBottom, kFromLeft}) {
    for (const int64_t time : {0, 75, 150, 300, 450, 600}) {  // At 75, 1.5 pixels across: 2.
      SCOPED_TRACE(testing::Message() << "side " << side << " at " << time);
      const Bytes description =
          EffectDescription({test::Leaf(kEffectFromAtom, 1, test::BigEndian32({side}))});
      ASSERT_EQ(Draw(kPushSubtype, description, time), ResultOK);
      EXPECT_EQ(canvas_->Pixels(), Expected(PushOffsets(side, time / 600.0)));
      EXPECT_TRUE(canvas_->SurroundIsIntact());
    }
  }
  // At the start the old picture fills the destination, at the end the new one.
  ASSERT_EQ(Draw(kPushSubtype, EffectDescription(), 0), ResultOK);
  EXPECT_EQ(canvas_->Pixels(), Expected({0, 0, 99, 99}));
  ASSERT_EQ(Draw(kPushSubtype, EffectDescription(), 600), ResultOK);
  EXPECT_EQ(canvas_->Pixels(), Expected({99, 99, 0, 0}));
  // Without a side the new picture comes from the top.
  ASSERT_EQ(Draw(kPushSubtype, EffectDescription(), 300), ResultOK);
  EXPECT_EQ(canvas_->Pixels(), Expected(PushOffsets(kFromTop, 0.5)));
  // A side that holds a tween is read as the number of its `data` atoms, other children left out: two make
  // the right.
  const Bytes counted = EffectDescription({test::Parent(
      kEffectFromAtom, 1,
      {test::Leaf(kTweenKindAtom, 1, test::BigEndian32({kTweenInt32})),
       test::Leaf(kTweenDataAtom, 1, test::BigEndian32({1, 4})), test::Leaf(kTweenDataAtom, 2, {})})});
  ASSERT_EQ(Draw(kPushSubtype, counted, 300), ResultOK);
  EXPECT_EQ(canvas_->Pixels(), Expected(PushOffsets(kFromRight, 0.5)));
  // A side outside 1 to 4 keeps the angle before it, the top on a new instance.
  for (const int side : {0, 5}) {
    const Bytes outside = EffectDescription({test::Leaf(kEffectFromAtom, 1, test::BigEndian32({side}))});
    ASSERT_EQ(Draw(kPushSubtype, outside, 300), ResultOK);
    EXPECT_EQ(canvas_->Pixels(), Expected(PushOffsets(kFromTop, 0.5))) << "side " << side;
  }
  // An angle of no side leaves both pictures where a new instance has them, at the origin: the new one shows.
  ASSERT_EQ(Draw(kPushSubtype, EffectDescription({FixedParameter(kEffectAngleAtom, 300)}), 300), ResultOK);
  EXPECT_EQ(canvas_->Pixels(), Expected({0, 0, 0, 0}));
}

// Rows long enough to be moved many bytes at a time, split at every column, into destinations at each
// alignment of a pixel within 16 bytes.
TEST_F(PushSlide, PushesLongRowsSplitAtEveryColumn) {
  constexpr int kLongWidth = 75, kRows = 3;  // A column for every 8 units of the clock's 600.
  for (const PixelFormat format : {kFormatBGRA, kFormatL565}) {
    for (const int left : {8, 9, 10, 11}) {
      shape_ = {kLongWidth, kRows, left};
      for (const int side : {kFromRight, kFromLeft}) {
        const Bytes description =
            EffectDescription({test::Leaf(kEffectFromAtom, 1, test::BigEndian32({side}))});
        for (int64_t time = 0; time <= EffectClock::kLength; time += 8) {
          SCOPED_TRACE(testing::Message() << format << " at " << left << ", side " << side << " at " << time);
          ASSERT_EQ(Draw(kPushSubtype, description, time, format), ResultOK);
          ASSERT_EQ(canvas_->Pixels(), Expected(PushOffsets(side, time / 600.0, kLongWidth, kRows)));
          ASSERT_TRUE(canvas_->SurroundIsIntact());
        }
      }
    }
  }
}

// Each kind of vector that the movers may use, at every alignment of the destination and of both pictures
// within 32 bytes, with a row split at every column either way. The row of 520 bytes is long enough for the
// widest loop, 128 bytes a step, to go round three times between its first and last stores.
template <int kPixelBytes>
void MovesRowsAtEveryAlignment(const char* name, decltype(&effects::MovePicturesSSE2<kPixelBytes>) move) {
  constexpr int kLine = 32, kRowBytes = 520, kLong = kRowBytes / kPixelBytes;
  test::Random random(kPixelBytes);
  const Bytes old_pixels = random.Noise(kLine + kRowBytes), new_pixels = random.Noise(kLine + kRowBytes);
  const Bytes before = random.Noise(kLine + kRowBytes + kLine);
  for (int at = 0; at < kLine; at += kPixelBytes) {
    for (int at_old = 0; at_old < kLine; at_old += kPixelBytes) {
      const int at_new = (at + kLine - at_old) % kLine;
      const effects::MoverSource old_picture = {&old_pixels[at_old], kRowBytes, kLong, 1};
      const effects::MoverSource new_picture = {&new_pixels[at_new], kRowBytes, kLong, 1};
      for (int shift = 0; shift <= kLong; ++shift) {
        for (const int side : {1, -1}) {
          Bytes shown = before;
          const int x0 = -side * shift;
          const effects::EffectPlacement placement = {{x0, 0}, {x0 + side * kLong, 0}};
          move({&shown[at], kRowBytes, kLong, 1}, old_picture, new_picture, placement);
          Bytes expected = before;
          for (int x = 0; x < kLong; ++x) {
            const bool shows_old = x - x0 >= 0 && x - x0 < kLong;
            const uint8_t* pixel = shows_old
                                       ? &old_pixels[at_old + (x - x0) * kPixelBytes]
                                       : &new_pixels[at_new + (x - placement.new_picture.x) * kPixelBytes];
            std::copy_n(pixel, kPixelBytes, &expected[at + x * kPixelBytes]);
          }
          ASSERT_EQ(shown, expected) << name << " " << kPixelBytes << "-byte pixels at " << at << ", old at "
                                     << at_old << ", split at " << shift << " of side " << side;
        }
      }
    }
  }
}

TEST(PushSlideMovers, MoveRowsAtEveryAlignmentInEachKindOfVector) {
  MovesRowsAtEveryAlignment<4>("SSE2", effects::MovePicturesSSE2<4>);
  MovesRowsAtEveryAlignment<2>("SSE2", effects::MovePicturesSSE2<2>);
  // As with the blender's mix, the AVX2 movers are left out where the processor has no AVX2 to run them.
  if (HasAVX2()) {
    MovesRowsAtEveryAlignment<4>("AVX2", effects::MovePicturesAVX2<4>);
    MovesRowsAtEveryAlignment<2>("AVX2", effects::MovePicturesAVX2<2>);
  }
}

TEST_F(PushSlide, TakesConstantAndTweenedProgress) {
  const struct {
    test::StoredAtom percent;
    int64_t time;
    double p;
  } cases[] = {
      {FixedParameter(kEffectPercentAtom, 0.5), 0, 0.5},
      {FixedParameter(kEffectPercentAtom, 0.5), 600, 0.5},
      {TweenedParameter(kEffectPercentAtom, 1, 0), 150, 0.75},
  };
  for (const auto& one : cases) {
    ASSERT_EQ(Draw(kPushSubtype, EffectDescription({one.percent}), one.time), ResultOK);
    EXPECT_EQ(canvas_->Pixels(), Expected(PushOffsets(kFromTop, one.p)));
  }
  // A constant of the wrong size is refused.
  const Bytes short_percent = EffectDescription({test::Leaf(kEffectPercentAtom, 1, test::BigEndian16({1}))});
  EXPECT_EQ(Draw(kPushSubtype, short_percent, 300), ErrBadParameter);
}

// A constant whose size is not its value's is refused, and nothing is drawn, whether it is shorter or longer
// than the four bytes of a `Fixed16`, and even when its first four bytes would make a good value.
TEST_F(PushSlide, RefusesAConstantOfAnotherSizeThanItsValue) {
  const struct {
    FourCharTag effect, parameter;
    Bytes value;  // 0.5 or 90 degrees, then zeros.
  } parameters[] = {
      {kPushSubtype, kEffectPercentAtom, {0, 0, 0x80, 0, 0, 0, 0, 0}},
      {kSlideSubtype, kEffectAngleAtom, {0, 90, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& one : parameters) {
    for (const size_t size : {0, 2, 3, 5, 6, 8}) {
      SCOPED_TRACE(testing::Message() << std::hex << one.parameter << std::dec << " of " << size << " bytes");
      const Bytes value(one.value.begin(), one.value.begin() + static_cast<ptrdiff_t>(size));
      EXPECT_EQ(Draw(one.effect, EffectDescription({test::Leaf(one.parameter, 1, value)}), 300),
                ErrBadParameter);
      EXPECT_EQ(canvas_->Pixels(), canvas_->Before());
    }
  }
}

TEST_F(PushSlide, SlidesInAtAnyAngle) {
  // Across the width where the cosine is nearly 0, else down the height; a tweened angle travels the
  // diagonal. "Nearly" ends at a cosine of 1/16 either way, as a 16.16 value: 0x1000, or -0x1000, which these
  // angles give (within a hundredth of a unit).
  const double edge = 5663403.0 / kFixedOne, edge_back = 6133076.0 / kFixedOne;
  const auto across = [](double degrees) { return kWidth / std::sin(degrees * std::numbers::pi / 180); };
  const struct {
    test::StoredAtom angle;
    double degrees, travel;
    int64_t time;
  } cases[] = {
      {FixedParameter(kEffectAngleAtom, 0), 0, kHeight, 0},
      {FixedParameter(kEffectAngleAtom, 0), 0, kHeight, 300},
      {FixedParameter(kEffectAngleAtom, 0), 0, kHeight, 600},
      {FixedParameter(kEffectAngleAtom, 90), 90, kWidth, 150},
      {FixedParameter(kEffectAngleAtom, 180), 180, kHeight, 450},
      {FixedParameter(kEffectAngleAtom, 270), 270, kWidth, 300},
      {FixedParameter(kEffectAngleAtom, 30), 30, kHeight / std::cos(std::numbers::pi / 6), 300},
      {FixedParameter(kEffectAngleAtom, 89), 89, across(89), 300},
      {FixedParameter(kEffectAngleAtom, edge), edge, across(edge), 300},
      {FixedParameter(kEffectAngleAtom, edge_back), edge_back, across(edge_back), 300},
      {TweenedParameter(kEffectAngleAtom, 0, 180), 90, std::hypot(kWidth, kHeight), 300},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(testing::Message() << one.degrees << " degrees at " << one.time);
    ASSERT_EQ(Draw(kSlideSubtype, EffectDescription({one.angle}), one.time), ResultOK);
    EXPECT_EQ(canvas_->Pixels(), Expected(SlideOffsets(one.degrees, one.time / 600.0, one.travel)));
  }
  // Without `angl` the side of `from` gives the angle.
  const Bytes from_right =
      EffectDescription({test::Leaf(kEffectFromAtom, 1, test::BigEndian32({kFromRight}))});
  ASSERT_EQ(Draw(kSlideSubtype, from_right, 0), ResultOK);
  EXPECT_EQ(canvas_->Pixels(), Expected(SlideOffsets(90, 0, kWidth)));
}

TEST_F(PushSlide, MovesSixteenBitPixels) {
  for (const PixelFormat format : {kFormatL555, kFormatL565, kFormatB555}) {
    ASSERT_EQ(Draw(kPushSubtype, EffectDescription(), 450, format), ResultOK);
    EXPECT_EQ(canvas_->Pixels(), Expected(PushOffsets(kFromTop, 0.75)));
    EXPECT_TRUE(canvas_->SurroundIsIntact());
  }
}

TEST_F(PushSlide, DrawsInsideTheRectangleWhateverTheParameters) {
  for (const auto& parameters : std::vector<std::vector<test::StoredAtom>>{
           {FixedParameter(kEffectPercentAtom, -3)},
           {FixedParameter(kEffectPercentAtom, 20000)},
           {FixedParameter(kEffectAngleAtom, 30000)},
           {FixedParameter(kEffectAngleAtom, -32768), FixedParameter(kEffectPercentAtom, -32768)},
           {test::Leaf(kEffectFromAtom, 1, test::BigEndian32({77}))},
           // A tween of 16-bit numbers sends values too short for an angle.
           {test::Parent(kEffectAngleAtom, 1,
                         {test::Leaf(kTweenKindAtom, 1, test::BigEndian32({kTweenInt16})),
                          test::Leaf(kTweenDataAtom, 1, test::BigEndian16({0, 270}))})}}) {
    for (const FourCharTag effect : {kPushSubtype, kSlideSubtype}) {
      EXPECT_EQ(Draw(effect, EffectDescription(parameters), 300), ResultOK);
      EXPECT_TRUE(canvas_->SurroundIsIntact());
    }
  }
}

TEST_F(PushSlide, NeverReadsPastASmallOrMissingSource) {
  // Half the rows, said to be whole, with no conversion to make them so: what is not there is not drawn.
  Picture small(kFormatBGRA, kWidth, kHeight / 2, 5);
  const auto claimed = host::NewDescription(kFormatBGRA, kWidth, kHeight, 32);
  SourceDataEntry entry = {.type = test::kNewSource,
                           .data = small.pixels.data(),
                           .description = claimed.get(),
                           .data_size = static_cast<int32_t>(small.pixels.size())};
  ASSERT_EQ(Draw(kPushSubtype, EffectDescription(), 600, kFormatBGRA, old_source_.Entry(&entry)), ResultOK);
  EXPECT_TRUE(canvas_->SurroundIsIntact());

  // A picture of half the height that says so, with no conversion: its rows are its own, a whole row apart.
  SourceDataEntry honest = {.type = test::kNewSource,
                            .data = small.pixels.data(),
                            .description = small.description.get(),
                            .data_size = static_cast<int32_t>(small.pixels.size())};
  ASSERT_EQ(Draw(kPushSubtype, EffectDescription(), 600, kFormatBGRA, old_source_.Entry(&honest)), ResultOK);
  EXPECT_EQ(canvas_->Pixels(), Composed(*canvas_, &*old_picture_, &small, PushOffsets(kFromTop, 1)));

  // With only one source the old picture moves away and leaves the destination as it was.
  ASSERT_EQ(Draw(kPushSubtype, EffectDescription({}, {test::kOldSource}), 300), ResultOK);
  EXPECT_EQ(canvas_->Pixels(), Composed(*canvas_, &*old_picture_, nullptr, PushOffsets(kFromTop, 0.5)));
}

TEST_F(PushSlide, OffersOnlyTheFormatsItMoves) {
  const auto push = test::Open(kImageDecompressorType, kPushSubtype);
  const auto offered = [&](PixelFormat format, int16_t pixel_size) {
    CodecCapsRecord capabilities = {};
    DecompressParamBlock params = {};
    params.capabilities = &capabilities;
    params.destination.pixel_format = format;
    params.destination.pixel_size = pixel_size;
    params.destination_rect = {0, 0, kHeight, kWidth};
    EXPECT_EQ(host::Call(push.get(), EffectCalls::kSetup, &params), ResultOK);
    std::vector<PixelFormat> list;
    for (const PixelFormat* at = *params.wanted_formats; *at; ++at) list.push_back(*at);
    return list;
  };
  EXPECT_EQ(offered(kFormatL565, 16), std::vector<PixelFormat>{kFormatL565});
  // Each format that the movers take is offered alone.
  for (const PixelFormat own :
       {kFormatBGRA, kFormatABGR, kFormatRGBA, kFormatL555, kFormatB555, kFormatARGB}) {
    EXPECT_EQ(offered(own, static_cast<int16_t>(PixelSizeOfFormat(own))), std::vector<PixelFormat>{own})
        << own;
  }
  // The movers take the destination as it comes, of any pixel size.
  {
    CodecCapsRecord capabilities = {.wanted_pixel_size = 32};
    DecompressParamBlock params = {};
    params.capabilities = &capabilities;
    params.destination.pixel_format = kFormatBGRA;
    params.destination.pixel_size = 32;
    ASSERT_EQ(host::Call(push.get(), EffectCalls::kSetup, &params), ResultOK);
    EXPECT_EQ(capabilities.wanted_pixel_size, 0);
    EXPECT_EQ(capabilities.flags & kCapsScales, kCapsScales);
  }
  EXPECT_EQ(offered(0, 32), std::vector<PixelFormat>{32});
  const std::vector<PixelFormat> all = {kFormatL555, kFormatL565, kFormatBGRA, kFormatRGBA,
                                        kFormatABGR, 16,          32};
  EXPECT_EQ(offered(kFormatBGR, 24), all);

  // Should the host keep a 24-bit destination all the same, the frame is refused and nothing is moved.
  uint8_t pixels[kWidth * kHeight * 3] = {};
  CodecCapsRecord capabilities = {};
  DecompressParamBlock params = {};
  params.capabilities = &capabilities;
  params.destination = {.base = pixels,
                        .row_bytes_and_flags = kWidth * 3,
                        .bounds = {0, 0, kHeight, kWidth},
                        .pixel_size = 24,
                        .pixel_format = kFormatBGR};
  params.destination_rect = {0, 0, kHeight, kWidth};
  params.conditions = kConditionNewDestination;
  ASSERT_EQ(host::Call(push.get(), EffectCalls::kSetup, &params), ResultOK);
  params.source_seed = 1;
  SourceDataEntry entry = {.type = test::kOldSource};
  EffectSourceRecord source = {};
  source.entry = &entry;
  EffectFrameParams frame = {.first_source = &source};
  EXPECT_EQ(host::Call(push.get(), EffectCalls::kBegin, &params, &frame), ResultNoFrame);
  EXPECT_EQ(host::Call(push.get(), EffectCalls::kDrawEffectFrame, &frame), ResultOK);
  EXPECT_TRUE(std::ranges::all_of(pixels, [](uint8_t byte) { return byte == 0; }));
}

// Both registrations answer the push's codec information, and the same frame rate.
TEST_F(PushSlide, DescribesItselfAsPushAtFifteenFramesASecond) {
  for (const FourCharTag effect : {kPushSubtype, kSlideSubtype}) {
    const auto instance = test::Open(kImageDecompressorType, effect);
    CodecInfoRecord info = {};
    ASSERT_EQ(host::Call(instance.get(), ImageCodecCalls::kDescribeCodec, &info), ResultOK);
    EXPECT_EQ(Bytes(info.type_name, info.type_name + 5), (Bytes{4, 'P', 'u', 's', 'h'}));
    EXPECT_EQ(info.decompress_flags, 0x44003Fu);
    EXPECT_EQ(host::Call(instance.get(), ImageCodecCalls::kDescribeCodec, nullptr), ErrBadParameter);
    Fixed16 rate = 0;
    EXPECT_EQ(host::Call(instance.get(), EffectCalls::kEffectFrameRate, Slot{0}, &rate), ResultOK);
    EXPECT_EQ(rate, 15 * kFixedOne);
    EXPECT_EQ(host::Call(instance.get(), EffectCalls::kEffectFrameRate, Slot{0}, nullptr), ResultOK);
  }
}

TEST_F(PushSlide, ForgetsWhatTheNextDescriptionLeavesOut) {
  // One sequence: the new picture fills the destination, then a frame names only the old one. Its push
  // from the top at 0.5 shows the old picture's top half below and leaves the top rows as they were.
  Canvas canvas(kFormatBGRA, kWidth, kHeight);
  Picture old_picture(kFormatBGRA, kWidth, kHeight, 7), new_picture(kFormatBGRA, kWidth, kHeight, 8);
  ASSERT_EQ(old_source_.SetStill(old_picture.description.get(), old_picture.pixels), ResultOK);
  ASSERT_EQ(new_source_.SetStill(new_picture.description.get(), new_picture.pixels), ResultOK);
  const auto frame = host::NewDescription(kPushSubtype, kWidth, kHeight, 32);
  auto sequence = canvas.Begin(frame.get());
  sequence.SetTimeBase(&clock_.clock);
  sequence.SetSources(old_source_.Entry(new_source_.Entry()));
  ASSERT_EQ(sequence.Draw(EffectDescription(), clock_.At(600)), ResultOK);
  ASSERT_EQ(sequence.Draw(EffectDescription({}, {test::kOldSource}), clock_.At(300)), ResultOK);
  PixelValues expected;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      expected.push_back(y < kHeight / 2 ? new_picture.At(x, y) : old_picture.At(x, y - kHeight / 2));
    }
  }
  EXPECT_EQ(canvas.Pixels(), expected);
  // Each frame number makes the parameters anew from its own description, even at the same effect length.
  for (const double p : {0.25, 0.75}) {
    ASSERT_EQ(sequence.Draw(EffectDescription({FixedParameter(kEffectPercentAtom, p)}), clock_.At(300)),
              ResultOK);
    EXPECT_EQ(canvas.Pixels(), Composed(canvas, &old_picture, &new_picture, PushOffsets(kFromTop, p))) << p;
  }
}

// A picture of another format, size or raw depth is decoded to the destination's form, scaled to fill it;
// one already in that form is taken as it is.
TEST_F(PushSlide, ConvertsSourcesToTheDestination) {
  const struct {
    const char* what;
    PixelFormat format;
    bool raw;  // Described as `raw ` of the format's depth.
    int x_scale, y_scale;
    PixelFormat shown;  // The destination's.
    int conversions;
  } cases[] = {
      {"wider ARGB", kFormatARGB, false, 2, 1, kFormatBGRA, 1},
      {"taller BGRA", kFormatBGRA, false, 1, 2, kFormatBGRA, 1},
      {"raw 32-bit", kFormatARGB, true, 1, 1, kFormatBGRA, 1},
      {"BGRA", kFormatBGRA, false, 1, 1, kFormatBGRA, 0},
      {"ARGB onto 16 bits", kFormatARGB, false, 1, 1, kFormatL565, 1},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.what);
    Picture picture(one.format, kWidth * one.x_scale, kHeight * one.y_scale, 6);
    if (one.raw) (*picture.description)->codec_type = kRawCodecType;
    host::EffectSource source(test::kNewSource);
    ASSERT_EQ(source.SetStill(picture.description.get(), picture.pixels), ResultOK);
    ASSERT_EQ(Draw(kPushSubtype, EffectDescription(), 600, one.shown, old_source_.Entry(source.Entry())),
              ResultOK);
    EXPECT_EQ(source.Conversions(), one.conversions);
    // What the picture became, as the conversion was asked for.
    const ImageDescRecord& held = **source.Entry()->description;
    EXPECT_EQ(held.depth, one.conversions ? host::PixelSizeOfFormat(one.shown) : 32);
    if (one.shown != kFormatBGRA) continue;
    const PixelValues shown = canvas_->Pixels();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // ARGB to BGRA reverses the bytes; a larger picture loses the columns or rows between.
        const uint32_t pixel = picture.At(one.x_scale * x, one.y_scale * y);
        EXPECT_EQ(shown[y * kWidth + x], one.format == kFormatARGB ? __builtin_bswap32(pixel) : pixel)
            << x << ", " << y;
      }
    }
  }
}

// Frames begun straight on the push, as the generic effect would. A destination that the movers cannot
// write is answered, unless the same Begin made the parameters anew: that evaluation's result stands.
TEST_F(PushSlide, AnswersAnUnmovableDestinationOnceItsParametersStand) {
  const auto push = test::Open(kImageDecompressorType, kPushSubtype);
  const Bytes description = EffectDescription({FixedParameter(kEffectPercentAtom, 0.5)});
  DecompressParamBlock params = {};
  params.data = description.data();
  params.buffer_size = static_cast<int32_t>(description.size());
  params.destination.pixel_size = 8;
  params.conditions = kConditionNewDestination;  // With source seed 0, the sources are not taken anew.
  EffectFrameParams frame = {.frame_number = 1, .effect_length = 600};
  const auto begin = [&] { return host::Call(push.get(), EffectCalls::kBegin, &params, &frame); };
  EXPECT_EQ(begin(), ResultOK);
  EXPECT_EQ(begin(), ResultNoFrame);
  frame.frame_number = 2;
  EXPECT_EQ(begin(), ResultOK);
}

}  // namespace
}  // namespace ferrolink
