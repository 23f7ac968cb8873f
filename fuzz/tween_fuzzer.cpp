// Plays a tween track whose one sample is the input, driving a sprite's matrix, layer and visibility
// through the tweens of IDs 1 to 3.
#include "fuzz/harness.h"
#include "host/tweens/builder.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"

using namespace ferrolink;

namespace {

constexpr TimeValue kStep = 100;
constexpr uint32_t kMatrixInput = 6, kLayerInput = 12, kVisibleInput = 13;

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  test::SpriteMovie movie(8, 8);
  movie.AddKeyFrame(test::KeyFrame({test::SpriteAtom(1, {.visible = true, .image = 1})},
                                   {test::SolidImage(2, 2, host::MakeArgb(0, 0, 255))}),
                    4 * kStep);
  movie.PlaceSamples();
  const Track tweens = host::NewTweenTrack(movie.Get(), {{{input.begin(), input.end()}, 2 * kStep}}, kStep);
  if (!tweens) return;
  host::DriveTrack(movie.SpriteTrack(), tweens,
                   {{.type = kMatrixInput, .object = 1, .tween = 1},
                    {.type = kLayerInput, .object = 1, .tween = 2},
                    {.type = kVisibleInput, .object = 1, .tween = 3}});
  for (const TimeValue time : {0, 100, 150, 299, 250, 350}) movie.ShowAt(time);
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  using host::BigEndian, host::BigEndian16, host::StoredAtom;
  const auto matrix = [](int x) { return BigEndian(test::Translation(x, x)); };
  const std::vector<std::vector<StoredAtom>> samples = {
      {host::TweenBetween(1, kTweenMatrix, matrix(0), matrix(6)),
       host::TweenBetween(2, kTweenInt16, BigEndian16({0}), BigEndian16({5})),
       host::TweenBetween(3, kTweenInt16, BigEndian16({1}), BigEndian16({0}))},
      {host::MultiMatrixTween(
           1, {host::SpinTween(1, 0, kFixedOne), host::TweenBetween(2, kTweenMatrix, matrix(1), matrix(3))}),
       host::ListTween(2, kTweenInt16, {BigEndian16({1}), BigEndian16({2})})},
      {host::SequenceTween(1, 2, {host::TweenBetween(2, kTweenMatrix, matrix(2), matrix(4))}),
       host::PolygonTween(
           3, {{{0, 0}, {kFixedOne, 0}, {kFixedOne, kFixedOne}, {0, kFixedOne}}},
           {{{0, 0}, {kFixedOne, 0}, {kFixedOne, kFixedOne}, {0, kFixedOne}}},
           {{{0, 0}, {2 * kFixedOne, 0}, {2 * kFixedOne, 2 * kFixedOne}, {0, 2 * kFixedOne}}})},
  };
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& sample : samples) seeds.push_back(host::StoredContainer(sample));
  return seeds;
}
