#include <gtest/gtest.h>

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
    EXPECT_EQ(test::CheckMemoryDiscipline([&] {
                host::EffectSource old_source(test::kOldSource), new_source(test::kNewSource);
                old_source.SetStill(old_picture.description.get(), old_picture.pixels);
                new_source.AddSample(new_picture.description.get(), new_picture.pixels, 0, 600, 600);
                test::EffectClock clock;
                auto sequence = canvas.Begin(frame.get());
                sequence.SetTimeBase(&clock.clock);
                sequence.SetSources(old_source.Entry(new_source.Entry()));
                if (const ResultCode error = sequence.Draw(description, clock.At(100))) return error;
                return sequence.Draw(description, clock.At(500));
              }),
              "")
        << effect;
  }
}

}  // namespace
}  // namespace ferrolink
