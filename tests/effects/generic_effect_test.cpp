#include <gtest/gtest.h>

#include <cstring>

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

constexpr int kWidth = 6, kHeight = 4;

PixelValues PixelsOf(const Picture& picture) {
  PixelValues pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(picture.At(x, y));
  }
  return pixels;
}

class GenericEffect : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::StartHost(); }

  GenericEffect() { old_source_.SetStill(old_picture_.description.get(), old_picture_.pixels); }

  // A push that has come all the way, so that the destination shows the new source's current sample.
  void Attach(host::DecompressionSequence& sequence, SourceDataEntry* sources) {
    sequence.SetTimeBase(&clock_.clock);
    sequence.SetSources(sources);
  }

  const Bytes kFinished = EffectDescription({test::FixedParameter(kEffectPercentAtom, 1)});
  Canvas canvas_{kFormatBGRA, kWidth, kHeight};
  host::UniqueDescription frame_ = host::NewDescription(kPushSubtype, kWidth, kHeight, 32);
  Picture old_picture_{kFormatBGRA, kWidth, kHeight, 1};
  host::EffectSource old_source_{test::kOldSource};
  EffectClock clock_;
};

TEST_F(GenericEffect, ShowsTimedSamplesAtTheirTimesBothWays) {
  const std::vector<Picture> samples = [] {
    std::vector<Picture> made;
    for (uint64_t seed = 10; seed < 13; ++seed) made.emplace_back(kFormatBGRA, kWidth, kHeight, seed);
    return made;
  }();
  host::EffectSource timed(test::kNewSource);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(timed.AddSample(samples[i].description.get(), samples[i].pixels, 200 * i, 200, 600), ResultOK);
  }
  const SourceDataEntry* const entry = timed.Entry();
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(timed.Entry()));
  // Each frame takes its sample into the entry anew, which the entry's change seed tells by growing by one.
  uint32_t seed = entry->seed;
  const auto expect_shown = [&](int64_t time, int shown) {
    ASSERT_EQ(sequence.Draw(kFinished, clock_.At(time)), ResultOK);
    EXPECT_EQ(canvas_.Pixels(), PixelsOf(samples[shown])) << "at " << time;
    EXPECT_EQ(entry->seed, ++seed) << "at " << time;
  };
  // Before the first sample the first shows, after the last the last.
  const std::pair<int64_t, int> forwards[] = {{0, 0}, {199, 0}, {250, 1}, {400, 1}, {401, 2}, {599, 2}};
  for (const auto& [time, shown] : forwards) expect_shown(time, shown);
  // Every parameter is a constant, the angle that of the side: the frame goes stale only with its sources.
  EXPECT_FALSE(sequence.Parameters().redraw_on_time_change);
  clock_.clock.rate = -kFixedOne;
  for (const auto& [time, shown] : {std::pair{450, 2}, {300, 1}, {50, 0}}) expect_shown(time, shown);
}

// A time before the first sample with data takes that one, not the last.
TEST_F(GenericEffect, PassesOverSamplesWithoutData) {
  Picture sample(kFormatBGRA, kWidth, kHeight, 20), later(kFormatBGRA, kWidth, kHeight, 21);
  host::EffectSource timed(test::kNewSource);
  ASSERT_EQ(timed.AddSample(sample.description.get(), {}, 0, 300, 600), ResultOK);
  ASSERT_EQ(timed.AddSample(sample.description.get(), sample.pixels, 300, 100, 600), ResultOK);
  ASSERT_EQ(timed.AddSample(later.description.get(), later.pixels, 500, 100, 600), ResultOK);
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(timed.Entry()));
  ASSERT_EQ(sequence.Draw(kFinished, clock_.At(100)), ResultOK);
  EXPECT_EQ(canvas_.Pixels(), PixelsOf(sample));

  host::EffectSource empty(test::kNewSource);
  ASSERT_EQ(empty.AddSample(sample.description.get(), {}, 0, 600, 600), ResultOK);
  auto refused = canvas_.Begin(frame_.get());
  Attach(refused, old_source_.Entry(empty.Entry()));
  EXPECT_EQ(refused.Draw(kFinished, clock_.At(100)), ErrBadParameter);
}

TEST_F(GenericEffect, RefusesDescriptionsItCannotServe) {
  using test::Leaf, test::Parent, test::BigEndian32;
  const SourceDataEntry bare = {.type = "bare"_tag};
  const auto nested = Parent(kEffectSourceAtom, 2,
                             {Leaf(kEffectTypeAtom, 1, BigEndian32({kCrossFadeSubtype})),
                              Leaf(kEffectSourceAtom, 1, BigEndian32({test::kOldSource}))});
  // Effects nested deeper than anyone draws are refused before they are walked.
  test::StoredAtom deep = Leaf(kEffectSourceAtom, 1, BigEndian32({test::kOldSource}));
  for (int level = 0; level < 12; ++level) {
    deep = Parent(kEffectSourceAtom, 1, {Leaf(kEffectTypeAtom, 1, BigEndian32({kPushSubtype})), deep});
  }
  Bytes cut = kFinished;
  cut.resize(cut.size() - 3);
  const struct {
    Bytes description;
    ResultCode expected;
  } cases[] = {
      {EffectDescription({}, {test::kOldSource, "none"_tag}), ErrUnknownEffectSource},
      {EffectDescription({}, {test::kOldSource, "bare"_tag}), ErrDataOutOfRange},
      {test::StoredContainer({Leaf(kEffectSourceAtom, 1, BigEndian32({test::kOldSource})), nested}),
       ErrBadParameter},
      {test::StoredContainer({deep}), ErrCallsTooDeep},
      // A nested effect of type 0 would read as a source picture.
      {test::StoredContainer({Parent(kEffectSourceAtom, 1,
                                     {Leaf(kEffectTypeAtom, 1, BigEndian32({0})),
                                      Leaf(kEffectSourceAtom, 1, BigEndian32({test::kOldSource}))})}),
       ErrBadParameter},
      {cut, ErrMalformedAtom},
  };
  for (const auto& one : cases) {
    auto sequence = canvas_.Begin(frame_.get());
    Attach(sequence, old_source_.Entry(const_cast<SourceDataEntry*>(&bare)));
    EXPECT_EQ(sequence.Draw(one.description, clock_.At(300)), one.expected);
    EXPECT_TRUE(canvas_.SurroundIsIntact());
  }
  // Without a buffer size the description's data size must give a positive one; else nothing of the frame
  // is read, whatever its container claims.
  for (const int32_t size : {0, -1, INT32_MIN}) {
    (*frame_)->data_size = size;
    auto unsized = canvas_.Begin(frame_.get());
    Attach(unsized, old_source_.Entry());
    EXPECT_EQ(unsized.DrawUnsized(kFinished.data(), clock_.At(300)), ErrMalformedAtom) << size;
    EXPECT_EQ(canvas_.Pixels(), canvas_.Before()) << size;
  }
  (*frame_)->data_size = 0;
  // A description that names no source draws nothing.
  auto empty = canvas_.Begin(frame_.get());
  Attach(empty, old_source_.Entry());
  EXPECT_EQ(empty.Draw(EffectDescription({}, {}), clock_.At(300)), ResultOK);
  EXPECT_EQ(canvas_.Pixels(), canvas_.Before());
  auto without_sources = canvas_.Begin(frame_.get());
  Attach(without_sources, nullptr);
  EXPECT_EQ(without_sources.Draw(kFinished, clock_.At(0)), ErrNoEffectSources);
  // A frame scheduled for later cannot wait for its sources.
  const FrameTimingRecord later = {.time = 300, .scale = 600, .duration = 600, .rate = kFixedOne};
  auto scheduled = canvas_.Begin(frame_.get());
  Attach(scheduled, old_source_.Entry());
  EXPECT_EQ(scheduled.Draw(EffectDescription({}, {test::kOldSource}), {.scheduled_time = &later}),
            ErrCannotSchedule);
  EXPECT_EQ(canvas_.Pixels(), canvas_.Before());
}

TEST_F(GenericEffect, HoldsThirtyFramesAtOnce) {
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry());
  const Bytes description = EffectDescription({}, {test::kOldSource});
  for (int frame = 0; frame < 30; ++frame) ASSERT_EQ(sequence.Queue(description, clock_.At(frame)), ResultOK);
  EXPECT_EQ(sequence.Queue(description, clock_.At(31)), ErrNoFreeSourceSlot);
  // Drawing the queue frees the slots.
  EXPECT_EQ(sequence.Draw(description, clock_.At(40)), ResultOK);
}

// The push, noting the times of each frame that it is asked to begin, and the frames cancelled.
struct {
  ComponentEntry entry = nullptr;
  std::vector<int32_t> durations;
  std::vector<std::pair<int64_t, int32_t>> effects;  // Start and length.
  int cancels = 0;
} push;

Slot NoteFrameDurations(ComponentCallBlock* call, void* storage) {
  if (call->selector == EffectCalls::kBegin) {
    const auto& frame = *reinterpret_cast<const EffectFrameParams*>(call->Parameter(1));
    push.durations.push_back(frame.frame_duration);
    push.effects.emplace_back(frame.effect_start, frame.effect_length);
  }
  if (call->selector == EffectCalls::kCancel) ++push.cancels;
  return push.entry(call, storage);
}

// A scheduled frame takes the effect's start and length from its virtual times when it has them; played
// backwards, the effect starts a duration earlier.
TEST_F(GenericEffect, TakesAScheduledFramesVirtualTimes) {
  const struct {
    uint32_t flags;
    Fixed16 rate;
    int64_t start;
    int32_t length;
  } cases[] = {
      {FrameTimingRecord::kHasVirtualTimes, kFixedOne, 100, 900},
      {0, kFixedOne, 300, 600},
      {FrameTimingRecord::kHasVirtualTimes, -kFixedOne, 100 - 600, 900},
      {0, -kFixedOne, 300 - 600, 600},
  };
  push = {};
  const test::Interposed noting(kImageDecompressorType, kPushSubtype, NoteFrameDurations, push.entry);
  std::vector<std::pair<int64_t, int32_t>> expected;
  for (const auto& one : cases) {
    const FrameTimingRecord scheduled = {.time = 300,
                                         .scale = 600,
                                         .duration = 600,
                                         .rate = one.rate,
                                         .flags = one.flags,
                                         .virtual_start = 100,
                                         .virtual_duration = 900};
    auto sequence = canvas_.Begin(frame_.get());
    Attach(sequence, old_source_.Entry());
    // Without sources nothing waits for them, so the frame is begun.
    sequence.Draw(EffectDescription({}, {}), {.scheduled_time = &scheduled});
    expected.emplace_back(one.start, one.length);
  }
  EXPECT_EQ(push.effects, expected);
}

// The whole frame is one band, even for a sequence that asks for thin ones: the effect is begun once.
TEST_F(GenericEffect, DrawsTheWholeFrameAsOneBand) {
  push = {};
  const test::Interposed noting(kImageDecompressorType, kPushSubtype, NoteFrameDurations, push.entry);
  auto sequence = canvas_.Begin(frame_.get(), {.band_height = 1});
  Attach(sequence, old_source_.Entry());
  ASSERT_EQ(sequence.Draw(EffectDescription({}, {test::kOldSource}), clock_.At(300)), ResultOK);
  EXPECT_EQ(push.durations.size(), 1u);
}

// A source whose data are not there when the frame is to be drawn has its frame cancelled, not drawn.
TEST_F(GenericEffect, CancelsAFrameWhoseSourceHasNoData) {
  push = {};
  const test::Interposed noting(kImageDecompressorType, kPushSubtype, NoteFrameDurations, push.entry);
  SourceDataEntry waiting = {.type = test::kNewSource, .description = old_picture_.description.get()};
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry(&waiting));
  EXPECT_EQ(sequence.Draw(kFinished, clock_.At(300)), ResultOK);
  EXPECT_EQ(push.cancels, 1);
  EXPECT_EQ(canvas_.Pixels(), canvas_.Before());
}

TEST_F(GenericEffect, GivesEachFrameAThirtiethOfItsTimeScale) {
  push = {};
  const test::Interposed noting(kImageDecompressorType, kPushSubtype, NoteFrameDurations, push.entry);
  auto sequence = canvas_.Begin(frame_.get());
  Attach(sequence, old_source_.Entry());
  const Bytes description = EffectDescription({}, {test::kOldSource});
  for (const int32_t scale : {600, 29}) {
    clock_.frame.scale = scale;
    ASSERT_EQ(sequence.Draw(description, clock_.At(0)), ResultOK) << scale;
  }
  EXPECT_EQ(push.durations, (std::vector<int32_t>{20, 0}));
}

TEST_F(GenericEffect, DescribesItself) {
  const auto effect = test::Open(kImageDecompressorType, kGenericEffectSubtype);
  CodecInfoRecord info;
  std::memset(&info, 0xEE, sizeof info);
  ASSERT_EQ(host::Call(effect.get(), ImageCodecCalls::kDescribeCodec, &info), ResultOK);
  // Every field, and of the name only its length and its 14 letters.
  CodecInfoRecord expected;
  std::memset(&expected, 0xEE, sizeof expected);
  expected.type_name[0] = 14;
  std::memcpy(expected.type_name + 1, "Generic Effect", 14);
  expected.version = 1;
  expected.revision = 1;
  expected.vendor = "krvn"_tag;
  expected.decompress_flags = 0x40003F;
  expected.compress_flags = 0;
  expected.format_flags = 0x17BF;
  expected.compression_accuracy = 0;
  expected.decompression_accuracy = 255;
  expected.compression_speed = 0;
  expected.decompression_speed = 1;
  expected.compression_level = 0;
  expected.reserved = 0;
  expected.minimum_height = 1;
  expected.minimum_width = 1;
  expected.decompress_latency = 0;
  expected.compress_latency = 0;
  expected.private_data = 0;
  const auto bytes = [](const CodecInfoRecord& record) {
    return test::Bytes(reinterpret_cast<const uint8_t*>(&record),
                       reinterpret_cast<const uint8_t*>(&record) + sizeof record);
  };
  EXPECT_EQ(bytes(info), bytes(expected));
  EXPECT_EQ(info.decompression_speed, 1);
  EXPECT_EQ(host::Call(effect.get(), ImageCodecCalls::kDescribeCodec, nullptr), ErrBadParameter);
  EXPECT_EQ(test::Send(effect.get(), kVersion), 0x30012u);
  int32_t size = -1;
  EXPECT_EQ(
      host::Call(effect.get(), ImageCodecCalls::kMeasureCompressedImage, ImageDescHandle{nullptr},
                 static_cast<const uint8_t*>(nullptr), 0, static_cast<const DataProcRecord*>(nullptr), &size),
      ResultOK);
  EXPECT_EQ(size, 0);
}

}  // namespace
}  // namespace ferrolink
