// Plays a tween track whose one sample is the input, driving a sprite's matrix, layer and visibility
// through the tweens of IDs 1 to 3.
#include "fuzz/harness.h"
#include "host/tweens/builder.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"
#include "tools/drawing/vector_stream.h"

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
  using host::BigEndian, host::BigEndian16, host::BigEndian32, host::ListTween, host::StoredAtom, host::Tween;
  const auto matrix = [](int x) { return BigEndian(test::Translation(x, x)); };
  // Two contours: a slope and back, then a curve through a control point.
  const std::vector<uint8_t> path =
      drawing::VectorStream()
          .Draw(drawing::Path().To({0, 0}).To({6, 3}).NewContour().To({1, 1}).Via({4, 7}).To({7, 2}))
          .Bytes();
  const StoredAtom relative = host::TweenOption(kTweenFlagsAtom, kTweenIsRelative);
  const StoredAtom turned = host::TweenOption(kTweenRotationAtom, kFixedOne / 4);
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
      // Every path tween, though the sprite takes only matrices and 16-bit numbers from them.
      {Tween(1, kPathToTranslationAndRotationTween, path, {turned}), Tween(2, kPathXToYTween, path),
       Tween(3, kPathToPointTween, path, {relative})},
      {Tween(1, kPathToTranslationTween, path, {relative}), Tween(2, kPathYToXTween, path),
       Tween(3, kPathToRotationTween, path, {turned})},
      // Lists of the other kinds of value, each stored big-endian as its kind lays it out.
      {ListTween(1, kTweenMatrix, {matrix(1), matrix(2)}),
       ListTween(2, kTweenRegion, {BigEndian16({10, 0, 0, 4, 4}), BigEndian16({12, 0, 0, 4, 4, 1})}),
       ListTween(3, kTweenDrawMode, {test::ByteWriter().Big32(0x20).Big16(1).Big16(2).Big16(3)})},
      {ListTween(1, kTweenWide, {BigEndian32({1, 2})}), ListTween(2, kTweenPoint, {BigEndian16({3, 4})}),
       ListTween(3, kTweenFloat, {BigEndian32({1})})},
      {ListTween(1, kTweenFixedPoint, {BigEndian32({kFixedOne, 2 * kFixedOne})}),
       ListTween(2, kTweenRect, {BigEndian16({0, 0, 2, 2})}),
       ListTween(3, kTweenColor, {BigEndian16({1, 2, 3})})},
      {ListTween(1, kTweenInt32, {BigEndian32({5})}), ListTween(2, kTweenFixed, {BigEndian32({kFixedOne})})},
  };
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& sample : samples) seeds.push_back(host::StoredContainer(sample));
  return seeds;
}
