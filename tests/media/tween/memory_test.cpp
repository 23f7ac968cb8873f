// The tween components and the tween media handler, each doing its work while memory runs short.
#include <gtest/gtest.h>

#include "host/tweens/builder.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"
#include "tests/support/tweens.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::test {
namespace {

using host::BigEndian, host::BigEndian16;

constexpr uint32_t kMatrixInput = 6;  // A sprite track's input that sets an object's matrix.

Matrix3x3 Turned(int a, int d, int x, int y) {
  Matrix3x3 matrix = Translation(x, y);
  matrix.a = a * kFixedOne;
  matrix.d = d * kFixedOne;
  return matrix;
}

class TweenMemory : public testing::Test {
 protected:
  void SetUp() override { StartHost(); }
};

TEST_F(TweenMemory, EachTweenComputesItsValueOrFailsCleanly) {
  // A contour from (10, 5) right to (30, 5) and back, 40 long: a quarter of the way is (20, 5) heading
  // right, three quarters (20, 5) heading left.
  const Bytes level = drawing::VectorStream().Draw(drawing::Path().To({10, 5}).To({30, 5})).Bytes();
  // From (0, 0) to (100, 50): half the x range lies at y 25, half the y range at x 50.
  const Bytes slope = drawing::VectorStream().Draw(drawing::Path().To({0, 0}).To({100, 50})).Bytes();
  const host::TweenFigure square = {{{0, 0}, {kFixedOne, 0}, {kFixedOne, kFixedOne}, {0, kFixedOne}}};
  const host::TweenFigure doubled = {
      {{0, 0}, {2 * kFixedOne, 0}, {2 * kFixedOne, 2 * kFixedOne}, {0, 2 * kFixedOne}}};
  Matrix3x3 half_grown = kIdentityMatrix;
  half_grown.a = half_grown.d = kFixedOne + kFixedOne / 2;
  // A quarter turn and two more, half way: a quarter of a turn, counterclockwise on the screen.
  Matrix3x3 quarter_turn = Turned(0, 0, 0, 0);
  quarter_turn.b = kFixedOne;
  quarter_turn.c = -kFixedOne;

  const struct {
    FourCharTag kind;
    StoredAtom tween;
    TimeValue time;
    Bytes value;
  } kCases[] = {
      {kListTween, host::ListTween(1, kTweenInt16, {BigEndian16({10}), BigEndian16({20}), BigEndian16({30})}),
       50, Native(int16_t{20})},
      {kMultiMatrixTween,
       host::MultiMatrixTween(
           1,
           {host::TweenBetween(1, kTweenMatrix, BigEndian(Translation(2, 0)), BigEndian(Translation(4, 0))),
            host::TweenBetween(2, kTweenMatrix, BigEndian(Translation(0, 3)), BigEndian(Translation(0, 3)))}),
       50, Native(Translation(3, 3))},
      {kPathToPointTween, host::Tween(1, kPathToPointTween, level), 25,
       Native(FixedXY{20 * kFixedOne, 5 * kFixedOne})},
      {kPathToTranslationTween, host::Tween(1, kPathToTranslationTween, level), 75,
       Native(Translation(20, 5))},
      {kPathToTranslationAndRotationTween, host::Tween(1, kPathToTranslationAndRotationTween, level), 75,
       Native(Turned(-1, -1, 20, 5))},
      {kPathToRotationTween, host::Tween(1, kPathToRotationTween, level), 75, Native(Turned(-1, -1, 0, 0))},
      {kPathXToYTween, host::Tween(1, kPathXToYTween, slope), 50, Native(Fixed16{25 * kFixedOne})},
      {kPathYToXTween, host::Tween(1, kPathYToXTween, slope), 50, Native(Fixed16{50 * kFixedOne})},
      {kPolygonTween, host::PolygonTween(1, square, square, doubled), 50, Native(half_grown)},
      {kSpinTween, host::SpinTween(1, kFixedOne / 4, 2 * kFixedOne), 50, Native(quarter_turn)},
  };
  for (const auto& [kind, tween, time, value] : kCases) {
    EXPECT_EQ(CheckMemoryDiscipline([&] {
                RunningTween running(tween);
                const Bytes computed = running.At(time);
                const ResultCode error = running.Status();
                EXPECT_TRUE(error || computed == value) << time;
                return error;
              }),
              "")
        << std::string{char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind)};
  }
}

// A tween track holds sprite 1 at (5, 1) for two steps of a sprite track that has it at (1, 0).
TEST_F(TweenMemory, ATweenTrackDrivesASpriteTrackOrFailsCleanly) {
  constexpr TimeValue kStep = 100;
  const host::Argb red = host::MakeArgb(255, 0, 0);
  const Bytes key = KeyFrame({SpriteAtom(1, {.matrix = Translation(1, 0), .visible = true, .image = 1})},
                             {SolidImage(1, 1, red)});
  const StoredAtom held =
      host::TweenBetween(1, kTweenMatrix, BigEndian(Translation(5, 1)), BigEndian(Translation(5, 1)));
  EXPECT_EQ(CheckMemoryDiscipline([&] {
              SpriteMovie movie(8, 2);
              movie.AddKeyFrame(key, 3 * kStep);
              movie.PlaceSamples();
              const Track tweens =
                  host::NewTweenTrack(movie.Get(), {{host::StoredContainer({held}), kStep}}, kStep);
              if (!tweens) return ErrOutOfMemory;
              if (const ResultCode error = host::DriveTrack(
                      movie.SpriteTrack(), tweens, {{.type = kMatrixInput, .object = 1, .tween = 1}}))
                return error;
              for (const auto& [time, x, y] : {std::tuple{50, 1, 0}, {150, 5, 1}, {250, 1, 0}}) {
                if (const ResultCode error = movie.ShowAt(time)) return error;
                EXPECT_EQ(movie.At(x, y) | host::kOpaque, red) << time;
              }
              return ResultOK;
            }),
            "");
}

}  // namespace
}  // namespace ferrolink::test
