#include <gtest/gtest.h>

#include <map>

#include "tests/support/effects.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

// Each effect draws two frames of a tweened description between a still source and a timed one of another
// form, which the sources decode; nothing may stay behind, whichever allocation fails.
TEST(Effects, KeepMemoryDiscipline) {
  test::StartHost();
  const test::Picture old_picture(kFormatBGRA, 6, 4, 1), new_picture(kFormatL565, 3, 2, 2);
  const test::Bytes description = test::EffectDescription(
      {test::TweenedParameter(kEffectPercentAtom, 0.25, 1), test::TweenedParameter(kEffectAngleAtom, 0, 90)});
  for (const FourCharTag effect : {kPushSubtype, kSlideSubtype, kCrossFadeSubtype}) {
    const test::Canvas canvas(kFormatBGRA, 6, 4);
    const auto frame = host::NewDescription(effect, 6, 4, 32);
    std::map<int64_t, test::PixelValues> drawn;  // By the first run, which is undisturbed.
    EXPECT_EQ(test::CheckMemoryDiscipline([&] {
                host::EffectSource old_source(test::kOldSource), new_source(test::kNewSource);
                old_source.SetStill(old_picture.description.get(), old_picture.pixels);
                new_source.AddSample(new_picture.description.get(), new_picture.pixels, 0, 600, 600);
                test::EffectClock clock;
                auto sequence = canvas.Begin(frame.get());
                sequence.SetTimeBase(&clock.clock);
                sequence.SetSources(old_source.Entry(new_source.Entry()));
                for (const int64_t time : {100, 500}) {
                  if (const ResultCode error = sequence.Draw(description, clock.At(time))) return error;
                  // A frame drawn while memory runs short is the frame drawn without that.
                  test::PixelValues& sound = drawn[time];
                  if (sound.empty()) sound = canvas.Pixels();
                  EXPECT_EQ(canvas.Pixels(), sound) << time;
                }
                return ResultOK;
              }),
              "")
        << effect;
  }
}

// The generic effect on its own work: a finished push shows the new source's sample for each frame's time,
// which the runner chooses among the source's timed samples.
TEST(Effects, TheGenericEffectChoosesSamplesWhileMemoryRunsShort) {
  test::StartHost();
  const test::Picture old_picture(kFormatBGRA, 6, 4, 1);
  std::vector<test::Picture> samples;
  for (uint64_t seed = 10; seed < 13; ++seed) samples.emplace_back(kFormatBGRA, 6, 4, seed);
  const test::Bytes finished = test::EffectDescription({test::FixedParameter(kEffectPercentAtom, 1)});
  const test::Canvas canvas(kFormatBGRA, 6, 4);
  const auto frame = host::NewDescription(kPushSubtype, 6, 4, 32);
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              host::EffectSource old_source(test::kOldSource), new_source(test::kNewSource);
              old_source.SetStill(old_picture.description.get(), old_picture.pixels);
              for (int i = 0; i < 3; ++i) {
                new_source.AddSample(samples[i].description.get(), samples[i].pixels, 200 * i, 200, 600);
              }
              test::EffectClock clock;
              auto sequence = canvas.Begin(frame.get());
              sequence.SetTimeBase(&clock.clock);
              sequence.SetSources(old_source.Entry(new_source.Entry()));
              for (const int shown : {0, 2, 1}) {
                if (const ResultCode error = sequence.Draw(finished, clock.At(200 * shown + 100)))
                  return error;
                test::PixelValues expected;
                for (int y = 0; y < 4; ++y) {
                  for (int x = 0; x < 6; ++x) expected.push_back(samples[shown].At(x, y));
                }
                EXPECT_EQ(canvas.Pixels(), expected) << shown;
              }
              return ResultOK;
            }),
            "");
}

}  // namespace
}  // namespace ferrolink
