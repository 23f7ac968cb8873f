// The cost of an override sample that moves every sprite, by the number of sprites: it should grow in
// proportion to them.
#include "bench/harness.h"
#include "tests/support/sprites.h"

namespace ferrolink::bench {
namespace {

constexpr TimeValue kStep = 100;

// A key frame of sprites, and two override samples that each move them all.
std::unique_ptr<test::SpriteMovie> Crowd(int sprites) {
  auto movie = std::make_unique<test::SpriteMovie>(64, 64);
  std::vector<host::StoredAtom> key, first, second;
  for (int id = 1; id <= sprites; ++id) {
    key.push_back(test::SpriteAtom(id, {.visible = true, .image = 1}));
    first.push_back(test::SpriteAtom(id, {.matrix = test::Translation(id % 60, 1)}));
    second.push_back(test::SpriteAtom(id, {.matrix = test::Translation(id % 60, 2)}));
  }
  movie->AddKeyFrame(test::KeyFrame(key, {test::SolidImage(4, 4, host::MakeArgb(9, 99, 199))}), kStep);
  movie->AddOverride(host::StoredContainer(first), kStep);
  movie->AddOverride(host::StoredContainer(second), kStep);
  movie->PlaceSamples();
  movie->ShowAt(0);
  return movie;
}

template <int kSprites>
void IdleWithoutDrawing(benchmark::State& state) {
  static const std::unique_ptr<test::SpriteMovie> movie = Crowd(kSprites);
  TimeValue time = kStep;
  for (auto _ : state) {
    time = time == kStep ? 2 * kStep : kStep;
    uint32_t results = 0;
    if (host::Call(movie->Handler(), MediaHandlerCalls::kIdle, time, 0u, &results,
                   static_cast<const TimeStampRecord*>(nullptr)) != ResultOK) {
      state.SkipWithError("the idle failed");
    }
  }
}

const Case kIdleScaling("sprite/idle-scaling", 15, IdleWithoutDrawing<1000>, IdleWithoutDrawing<100>);

}  // namespace
}  // namespace ferrolink::bench
