// Draws an effect description with push, slide or cross fade between two small pictures, at a chosen time
// and destination. An input is four bytes that choose the effect, the destination, the time and the way
// the sequence moves, then the description.
#include <cstdlib>

#include "fuzz/harness.h"
#include "tests/support/effects.h"

using namespace ferrolink;

namespace {

// Runs a two-source effect twice on one sequence, at two times, and checks that the canvas's
// surroundings stay intact. The time base and the linked sources are attached to the sequence
// before the first draw, and the input's description is passed with each draw. FuzzSeeds pairs
// four choice bytes with valid descriptions in the layout that FuzzOne takes apart.
constexpr FourCharTag kEffects[] = {kPushSubtype, kSlideSubtype, kCrossFadeSubtype};
constexpr PixelFormat kFormats[] = {kFormatBGRA, kFormatARGB, kFormatL555, kFormatL565, kFormatB555, 8};
constexpr int kWidth = 7, kHeight = 5;

struct Choices {
  uint8_t effect, format, time, backwards;
};

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  // An input of exactly four bytes goes on, with an empty description.
  if (input.size() < sizeof(Choices)) return;
  const Choices choices = {input[0], input[1], input[2], input[3]};
  const std::vector<uint8_t> description(input.begin() + sizeof(Choices), input.end());
  const PixelFormat format = kFormats[choices.format % std::size(kFormats)];

  const test::Canvas canvas(format, kWidth, kHeight);
  // The new picture differs from the old one in size and format, so one effect has to deal with
  // both kinds at once.
  const test::Picture old_picture(kFormatBGRA, kWidth, kHeight, 1), new_picture(kFormatL565, 3, 2, 2);
  host::EffectSource old_source(test::kOldSource), new_source(test::kNewSource);
  old_source.SetStill(old_picture.description.get(), old_picture.pixels);
  new_source.AddSample(new_picture.description.get(), new_picture.pixels, 0, 200, 600);
  // A second sample without any bytes lets the effect meet a source that has nothing to show.
  new_source.AddSample(new_picture.description.get(), {}, 200, 200, 600);
  const auto frame =
      host::NewDescription(kEffects[choices.effect % std::size(kEffects)], kWidth, kHeight, 32);
  auto sequence = canvas.Begin(frame.get());
  test::EffectClock clock;
  // Only the lowest bit counts: an odd byte makes the clock run backwards.
  clock.clock.rate = choices.backwards & 1 ? -kFixedOne : kFixedOne;
  sequence.SetTimeBase(&clock.clock);
  // The old source leads the list and links to the new one.
  sequence.SetSources(old_source.Entry(new_source.Entry()));
  for (int step = 0; step < 2; ++step) {
    // The first time runs from -20 to 745 and the second lies 250 later, so draws can fall before
    // the start. A time byte of 50 gives 130 and 380.
    sequence.Draw(description, clock.At(choices.time * 3 + step * 250 - 20));
  }
  if (!canvas.SurroundIsIntact()) std::abort();
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  using test::BigEndian32, test::Leaf, test::Parent;
  const auto from = Leaf(kEffectFromAtom, 1, BigEndian32({kFromLeft}));
  // A source that is itself an effect: a push which takes the new picture as its own source.
  const auto nested = Parent(kEffectSourceAtom, 2,
                             {Leaf(kEffectTypeAtom, 1, BigEndian32({kPushSubtype})),
                              Leaf(kEffectSourceAtom, 1, BigEndian32({test::kNewSource}))});
  // The four numbers are effect, format, time and direction, the first two being indexes into the
  // tables above, so reordering those changes what the seeds cover.
  const std::vector<std::pair<std::vector<uint8_t>, test::Bytes>> seeds = {
      {{0, 0, 50, 0}, test::EffectDescription({from})},
      {{0, 3, 40, 0}, test::EffectDescription({Leaf(kEffectFromAtom, 1, BigEndian32({kFromRight}))})},
      {{1, 5, 60, 1}, test::EffectDescription({Leaf(kEffectFromAtom, 1, BigEndian32({kFromBottom}))})},
      {{0, 4, 70, 0}, test::EffectDescription()},  // From the top, which is taken when none is given.
      {{1, 2, 80, 1}, test::EffectDescription({test::TweenedParameter(kEffectAngleAtom, 0, 270)})},
      {{2, 1, 10, 0}, test::EffectDescription({test::FixedParameter(kEffectPercentAtom, 0.25)})},
      {{2, 3, 90, 1}, test::EffectDescription({test::TweenedParameter(kEffectPercentAtom, 1, 0)})},
      {{0, 4, 30, 0},
       test::StoredContainer({Leaf(kEffectSourceAtom, 1, BigEndian32({test::kOldSource})), nested})},
  };
  std::vector<std::vector<uint8_t>> inputs;
  for (const auto& [choices, description] : seeds) {
    inputs.push_back(choices);
    inputs.back().insert(inputs.back().end(), description.begin(), description.end());
  }
  return inputs;
}
