// Push, slide and cross fade between two 32-bit pictures, each frame at another time of the effect.
#include "bench/harness.h"
#include "tests/support/effects.h"

namespace ferrolink::bench {
namespace {

constexpr int kWidth = 640, kHeight = 480;

void DrawEffect(benchmark::State& state, FourCharTag effect, const test::Bytes& description) {
  static const test::Picture old_picture(kFormatBGRA, kWidth, kHeight, 1);
  static const test::Picture new_picture(kFormatBGRA, kWidth, kHeight, 2);
  host::EffectSource old_source(test::kOldSource), new_source(test::kNewSource);
  old_source.SetStill(old_picture.description.get(), old_picture.pixels);
  new_source.SetStill(new_picture.description.get(), new_picture.pixels);
  const auto world = host::World::Make(kFormatBGRA, kWidth, kHeight);
  const auto frame = host::NewDescription(effect, kWidth, kHeight, 32);
  host::DecompressionSequence sequence(frame.get(), *world);
  test::EffectClock clock;
  sequence.SetTimeBase(&clock.clock);
  sequence.SetSources(old_source.Entry(new_source.Entry()));
  int64_t time = 0;
  for (auto _ : state) {
    time = (time + 37) % test::EffectClock::kLength;
    if (sequence.Draw(description, clock.At(time))) return state.SkipWithError("a frame does not draw");
  }
}

void Push(benchmark::State& state) {
  DrawEffect(state, kPushSubtype,
             test::EffectDescription({test::Leaf(kEffectFromAtom, 1, test::BigEndian32({kFromRight}))}));
}

void Slide(benchmark::State& state) {
  DrawEffect(state, kSlideSubtype, test::EffectDescription({test::FixedParameter(kEffectAngleAtom, 30)}));
}

void CrossFade(benchmark::State& state) { DrawEffect(state, kCrossFadeSubtype, test::EffectDescription()); }

const Case kPush("effects/push", 1.5, Push, OneCopy);
const Case kSlide("effects/slide", 1.5, Slide, OneCopy);
const Case kCrossFade("effects/crossfade", 4, CrossFade, OneCopy);

}  // namespace
}  // namespace ferrolink::bench
