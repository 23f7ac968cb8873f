#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/effects.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

using test::Bytes;
using test::Canvas;
using test::EffectClock;
using test::EffectDescription;
using test::Picture;
using test::PixelValues;

constexpr int kWidth = 9, kHeight = 5;

// Each byte of a 32-bit pixel mixed by the level, to the nearest.
uint32_t Mixed(uint32_t a, uint32_t b, int level) {
  uint32_t mixed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double channel = ((a >> shift & 0xFF) * (255.0 - level) + (b >> shift & 0xFF) * level) / 255;
    mixed |= static_cast<uint32_t>(std::lround(channel)) << shift;
  }
  return mixed;
}

class CrossFade : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::StartHost(); }

  CrossFade() {
    old_source_.SetStill(old_picture_.description.get(), old_picture_.pixels);
    new_source_.SetStill(new_picture_.description.get(), new_picture_.pixels);
  }

  void Attach(host::DecompressionSequence& sequence, SourceDataEntry* sources) {
    sequence.SetTimeBase(&clock_.clock);
    sequence.SetSources(sources);
  }

  PixelValues MixedAt(int level, const PixelValues* under = nullptr) const {
    PixelValues pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t a = old_picture_.At(x, y);
        const uint32_t b = under ? (*under)[y * kWidth + x] : new_picture_.At(x, y);
        pixels.push_back(Mixed(a, b, level));
      }
    }
    return pixels;
  }

  Canvas canvas_{kFormatBGRA, kWidth, kHeight};
  host::UniqueDescription frame_ = host::NewDescription(kCrossFadeSubtype, kWidth, kHeight, 32);
  Picture old_picture_{kFormatBGRA, kWidth, kHeight, 1};
  Picture new_picture_{kFormatBGRA, kWidth, kHeight, 2};
  host::EffectSource old_source_{test::kOldSource}, new_source_{test::kNewSource};
  EffectClock clock_;
};

TEST_F(CrossFade, BlendsAtTheLevelOfTheClock) {
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(new_source_.Entry()));
  // The level is the integer part of 255 x the percentage.
  for (const auto& [time, level] : {std::pair{0, 0}, {300, 127}, {450, 191}, {599, 254}, {600, 255}}) {
    ASSERT_EQ(sequence.Draw(EffectDescription(), clock_.At(time)), ResultOK);
    EXPECT_EQ(canvas_.Pixels(), MixedAt(level)) << "at " << time;
    EXPECT_TRUE(canvas_.SurroundIsIntact());
  }
  EXPECT_TRUE(sequence.DrawsDirectly());
  // A tween goes stale with the time, a constant only with the sources.
  EXPECT_TRUE(sequence.Parameters().redraw_on_time_change);
  EXPECT_FALSE(sequence.Parameters().redraw_on_source_change);
  ASSERT_EQ(sequence.Draw(EffectDescription({test::FixedParameter(kEffectPercentAtom, 0.5)}), clock_.At(0)),
            ResultOK);
  EXPECT_EQ(canvas_.Pixels(), MixedAt(127));
  EXPECT_FALSE(sequence.Parameters().redraw_on_time_change);
  EXPECT_TRUE(sequence.Parameters().redraw_on_source_change);
  // A tween that the description gives goes stale with the time too; from 1.0 down to 0, a quarter of the
  // way it is 0.75.
  ASSERT_EQ(
      sequence.Draw(EffectDescription({test::TweenedParameter(kEffectPercentAtom, 1, 0)}), clock_.At(150)),
      ResultOK);
  EXPECT_EQ(canvas_.Pixels(), MixedAt(191));
  EXPECT_TRUE(sequence.Parameters().redraw_on_time_change);
  EXPECT_FALSE(sequence.Parameters().redraw_on_source_change);
  // Whatever the percentage, the level stays within its range.
  ASSERT_EQ(sequence.Draw(EffectDescription({test::FixedParameter(kEffectPercentAtom, -40)}), clock_.At(0)),
            ResultOK);
  EXPECT_EQ(canvas_.Pixels(), MixedAt(0));
}

// In a format of 5- and 6-bit channels each channel is mixed on its own, source 1 over source 0 in the
// proportion of the level. The pixels are of three kinds; in kind k only channel k falls from its largest
// value to 0, and the others rise from 0 to theirs, so that no two channels mix alike. At level 132 a channel
// that rises becomes 132 of 255, one that falls 123: in 5 bits 16 and 15, in 6 bits 33 and 30, however the
// 8-bit mix is brought back to the channel's width.
TEST_F(CrossFade, MixesEveryChannelOfSixteenBitPixelsByTheLevel) {
  struct Channels {
    uint32_t red, green, blue;
  };
  const struct {
    PixelFormat format;
    int green_bits;
  } kFormats[] = {{kFormatB555, 5}, {kFormatL555, 5}, {kFormatL565, 6}};
  for (const auto& [format, green_bits] : kFormats) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    const uint32_t most = 31, most_green = (1u << green_bits) - 1;
    const auto pixel = [&](Channels c) {
      const uint32_t value = c.red << (5 + green_bits) | c.green << 5 | c.blue;
      return format == kFormatB555 ? value : uint32_t{__builtin_bswap16(static_cast<uint16_t>(value))};
    };
    // Kind k of source 0 has only channel k at its largest; source 1 has all the others there.
    const auto kind = [](int x, int y) { return (x + y) % 3; };
    const auto source = [&](int which, int k) {
      const bool lit[3] = {(k == 0) == (which == 0), (k == 1) == (which == 0), (k == 2) == (which == 0)};
      return Channels{lit[0] ? most : 0, lit[1] ? most_green : 0, lit[2] ? most : 0};
    };
    Picture pictures[2] = {{format, kWidth, kHeight, 1}, {format, kWidth, kHeight, 2}};
    for (int which = 0; which < 2; ++which) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t value = pixel(source(which, kind(x, y)));
          pictures[which].pixels[2 * (y * kWidth + x)] = static_cast<uint8_t>(value >> 8);
          pictures[which].pixels[2 * (y * kWidth + x) + 1] = static_cast<uint8_t>(value);
        }
      }
    }
    host::EffectSource old_source(test::kOldSource), new_source(test::kNewSource);
    ASSERT_EQ(old_source.SetStill(pictures[0].description.get(), pictures[0].pixels), ResultOK);
    ASSERT_EQ(new_source.SetStill(pictures[1].description.get(), pictures[1].pixels), ResultOK);
    Canvas canvas(format, kWidth, kHeight);
    const host::UniqueDescription frame = host::NewDescription(kCrossFadeSubtype, kWidth, kHeight, 16);
    auto sequence = canvas.Begin(frame.get());
    Attach(sequence, old_source.Entry(new_source.Entry()));

    const struct {
      double percentage;
      uint32_t rise, fall, rise_green, fall_green;  // What a channel that rises or falls becomes.
    } kLevels[] = {{0, 0, most, 0, most_green},
                   {0.52, 16, 15, green_bits == 5 ? 16u : 33u, green_bits == 5 ? 15u : 30u},  // Level 132.
                   {1, most, 0, most_green, 0}};
    for (const auto& [percentage, rise, fall, rise_green, fall_green] : kLevels) {
      ASSERT_EQ(sequence.Draw(EffectDescription({test::FixedParameter(kEffectPercentAtom, percentage)}),
                              clock_.At(0)),
                ResultOK)
          << percentage;
      PixelValues expected;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const int k = kind(x, y);
          expected.push_back(
              pixel({k == 0 ? fall : rise, k == 1 ? fall_green : rise_green, k == 2 ? fall : rise}));
        }
      }
      EXPECT_EQ(canvas.Pixels(), expected) << percentage;
      EXPECT_TRUE(canvas.SurroundIsIntact()) << percentage;
    }
    EXPECT_TRUE(sequence.DrawsDirectly());
  }
}

TEST_F(CrossFade, MixesOneSourceWithWhatIsThere) {
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry());
  const PixelValues before = canvas_.Before();
  ASSERT_EQ(sequence.Draw(EffectDescription({}, {test::kOldSource}), clock_.At(300)), ResultOK);
  EXPECT_EQ(canvas_.Pixels(), MixedAt(127, &before));

  // A frame without sources lets go of those before it, and leaves the destination as it is.
  const PixelValues mixed = canvas_.Pixels();
  sequence.SetSources(new_source_.Entry());
  ASSERT_EQ(sequence.Draw(EffectDescription({}, {}), clock_.At(450)), ResultOK);
  EXPECT_EQ(canvas_.Pixels(), mixed);
}

// The blender takes the first two sources of a list and none of an earlier list's: a third is left out, and
// after two a list of one mixes that one with what the destination shows.
TEST_F(CrossFade, BlendsTheFirstTwoSourcesOfEachList) {
  host::EffectSource third("srcC"_tag);
  Picture other(kFormatBGRA, kWidth, kHeight, 3);
  ASSERT_EQ(third.SetStill(other.description.get(), other.pixels), ResultOK);
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(new_source_.Entry(third.Entry())));
  const Bytes three = EffectDescription({}, {test::kOldSource, test::kNewSource, "srcC"_tag});
  // Drawn again as the same frame, its parameters stand and only the sources are given anew.
  for (int time : {300, 450}) {
    host::FrameOptions options = clock_.At(time);
    options.number = 7;
    ASSERT_EQ(sequence.Draw(three, options), ResultOK) << time;
    EXPECT_EQ(canvas_.Pixels(), MixedAt(time == 300 ? 127 : 191)) << time;
  }

  const PixelValues before = canvas_.Pixels();
  sequence.SetSources(old_source_.Entry());
  ASSERT_EQ(sequence.Draw(EffectDescription({}, {test::kOldSource}), clock_.At(450)), ResultOK);
  EXPECT_EQ(canvas_.Pixels(), MixedAt(191, &before));
}

// A source whose data have not arrived is not ready: the frame is answered as one that cannot be begun yet,
// and nothing is drawn.
TEST_F(CrossFade, ASourceWithoutDataIsNotReady) {
  SourceDataEntry waiting = {.type = test::kNewSource, .description = new_picture_.description.get()};
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(&waiting));
  const PixelValues before = canvas_.Before();
  EXPECT_EQ(sequence.Draw(EffectDescription(), clock_.At(300)), ErrNoFreeFrame);
  EXPECT_EQ(canvas_.Pixels(), before);
}

// The tween runs from the start of the effect, wherever in its movie that lies; a clock past the end holds
// just inside it, and played backwards the effect starts a length before the frame's time.
TEST_F(CrossFade, CountsItsTimeFromTheStartOfTheEffect) {
  const struct {
    int64_t start, clock;
    Fixed16 rate;
    int level;
  } cases[] = {
      {1000, 1450, kFixedOne, 191},  // 450 of 600.
      {0, 700, kFixedOne, 254},      // 599 of 600.
      {600, 450, -kFixedOne, 191},   // From 0.
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(testing::Message() << "from " << one.start << " at " << one.clock << " rate " << one.rate);
    clock_.frame.time = one.start;
    clock_.clock.rate = one.rate;
    auto sequence = canvas_.Begin(frame_.get());
    Attach(sequence, old_source_.Entry(new_source_.Entry()));
    ASSERT_EQ(sequence.Draw(EffectDescription(), clock_.At(one.clock)), ResultOK);
    EXPECT_EQ(canvas_.Pixels(), MixedAt(one.level));
  }
}

// Parameters are kept for one frame number and effect length: another length makes them anew, and so does
// the next frame after an evaluation that failed.
TEST_F(CrossFade, MakesItsParametersAnewForANewLengthOrAfterAFailure) {
  const Bytes damaged = EffectDescription({test::Leaf(kEffectPercentAtom, 1, test::BigEndian16({1}))});
  const struct {
    Bytes first;
    ResultCode first_result;
    int32_t second_length;
    int level;  // At 300 of the frame's time.
  } cases[] = {
      {EffectDescription(), ResultOK, 1200, 63},  // A quarter of the way.
      {damaged, ErrBadParameter, 600, 127},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(testing::Message() << "then " << one.second_length);
    auto sequence = canvas_.Begin(frame_.get());
    Attach(sequence, old_source_.Entry(new_source_.Entry()));
    clock_.frame.duration = 600;
    host::FrameOptions options = clock_.At(300);
    options.number = 3;
    ASSERT_EQ(sequence.Draw(one.first, options), one.first_result);
    clock_.frame.duration = one.second_length;
    ASSERT_EQ(sequence.Draw(EffectDescription(), options), ResultOK);
    EXPECT_EQ(canvas_.Pixels(), MixedAt(one.level));
  }
}

TEST_F(CrossFade, DecodesSourcesOfAnotherForm) {
  // A 16-bit picture of twice the size, halved and widened to the destination's pixels.
  Picture small(kFormatL565, kWidth * 2, kHeight * 2, 3);
  host::EffectSource source(test::kNewSource);
  ASSERT_EQ(source.SetStill(small.description.get(), small.pixels), ResultOK);
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(source.Entry()));
  ASSERT_EQ(sequence.Draw(EffectDescription(), clock_.At(600)), ResultOK);
  const PixelValues shown = canvas_.Pixels();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Little-endian 5-6-5 bits, each widened by repeating its top bits, then stored blue, green, red,
      // alpha.
      const uint32_t pixel = __builtin_bswap16(static_cast<uint16_t>(small.At(2 * x, 2 * y))),
                     r = pixel >> 11, g = pixel >> 5 & 0x3F, b = pixel & 0x1F;
      const uint32_t bgra = (b << 3 | b >> 2) << 24 | (g << 2 | g >> 4) << 16 | (r << 3 | r >> 2) << 8 | 0xFF;
      EXPECT_EQ(shown[y * kWidth + x], bgra) << x << ", " << y;
    }
  }
}

// A frame that the blender could not draw is answered as such, not as drawn.
TEST_F(CrossFade, AFrameWhoseSourceCannotBeDecodedIsAnsweredAsNotDrawn) {
  const host::UniqueDescription damaged = host::NewDescription("rle "_tag, kWidth, kHeight, 32);
  host::EffectSource source(test::kNewSource);
  ASSERT_EQ(source.SetStill(damaged.get(), Bytes{0, 0, 0, 3, 1}), ResultOK);
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(source.Entry()));
  const PixelValues before = canvas_.Before();
  EXPECT_NE(sequence.Draw(EffectDescription(), clock_.At(300)), ResultOK);
  EXPECT_EQ(canvas_.Pixels(), before);
}

TEST_F(CrossFade, DescribesItselfAndAsksForThirtyFramesASecond) {
  const auto fade = test::Open(kImageDecompressorType, kCrossFadeSubtype);
  CodecInfoRecord info = {};
  ASSERT_EQ(host::Call(fade.get(), ImageCodecCalls::kDescribeCodec, &info), ResultOK);
  EXPECT_EQ(Bytes(info.type_name, info.type_name + 11),
            (Bytes{10, 'C', 'r', 'o', 's', 's', ' ', 'F', 'a', 'd', 'e'}));
  Fixed16 rate = 0;
  ASSERT_EQ(host::Call(fade.get(), EffectCalls::kEffectFrameRate, Slot{0}, &rate), ResultOK);
  EXPECT_EQ(rate, 30 * kFixedOne);
}

TEST_F(CrossFade, FailedFramesGiveTheirRecordsBack) {
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(new_source_.Entry()));
  const Bytes damaged = EffectDescription({test::Leaf(kEffectPercentAtom, 1, test::BigEndian16({1}))});
  for (int frame = 0; frame < 40; ++frame) EXPECT_EQ(sequence.Draw(damaged, clock_.At(300)), ErrBadParameter);
  ASSERT_EQ(sequence.Draw(EffectDescription(), clock_.At(600)), ResultOK);
  EXPECT_EQ(canvas_.Pixels(), MixedAt(255));
}

// A progress constant is a `Fixed16`: one of any other size is refused and mixes nothing, even when its first
// four bytes are a good value.
TEST_F(CrossFade, RefusesAProgressConstantOfAnotherSize) {
  const Bytes half = {0, 0, 0x80, 0, 0, 0, 0, 0};
  for (const size_t size : {0, 3, 5, 6, 8}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    auto sequence = canvas_.Begin(frame_.get());
    Attach(sequence, old_source_.Entry(new_source_.Entry()));
    const PixelValues before = canvas_.Before();
    const Bytes value(half.begin(), half.begin() + static_cast<ptrdiff_t>(size));
    EXPECT_EQ(sequence.Draw(EffectDescription({test::Leaf(kEffectPercentAtom, 1, value)}), clock_.At(300)),
              ErrBadParameter);
    EXPECT_EQ(canvas_.Pixels(), before);
  }
}

// Frames begun straight on the effect, as the generic effect would: each holds a record until it is drawn or
// cancelled.
TEST_F(CrossFade, ACancelledFrameGivesItsRecordBackToThePoolOfThirty) {
  const auto fade = test::Open(kImageDecompressorType, kCrossFadeSubtype);
  const Bytes description = EffectDescription({test::FixedParameter(kEffectPercentAtom, 0.5)});
  DecompressParamBlock params = {};
  params.data = description.data();
  params.buffer_size = static_cast<int32_t>(description.size());
  std::vector<EffectFrameParams> frames(32, EffectFrameParams{.effect_length = 600});
  const auto begin = [&](size_t frame) {
    return host::Call(fade.get(), EffectCalls::kBegin, &params, &frames[frame]);
  };
  const auto cancel = [&](size_t frame) {
    return host::Call(fade.get(), EffectCalls::kCancel, &frames[frame]);
  };
  for (size_t frame = 0; frame < 30; ++frame) {
    ASSERT_EQ(begin(frame), ResultOK) << frame;
    EXPECT_EQ(frames[frame].asynchronous, 1) << frame;  // It may be drawn later.
  }
  EXPECT_EQ(begin(30), ErrNoFreeFrame);
  ASSERT_EQ(cancel(3), ResultOK);
  ASSERT_EQ(cancel(3), ResultOK);  // Already given back: nothing more.
  ASSERT_EQ(cancel(7), ResultOK);
  EXPECT_EQ(begin(30), ResultOK);
  EXPECT_EQ(begin(31), ResultOK);
  EXPECT_EQ(begin(3), ErrNoFreeFrame);

  // Drawn frames give theirs back too.
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(new_source_.Entry()));
  for (int frame = 0; frame <= 30; ++frame) {
    ASSERT_EQ(sequence.Draw(EffectDescription(), clock_.At(20 * frame)), ResultOK) << frame;
  }
  EXPECT_EQ(canvas_.Pixels(), MixedAt(255));
}

}  // namespace
}  // namespace ferrolink
