// The tween components through the host's runner, and the tween media handler's own answers.
#include <gmock/gmock.h>

#include "host/movies/movies.h"
#include "host/movies/playback.h"
#include "tests/support/host.h"
#include "tests/support/tweens.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::host {
namespace {

using test::Bytes, test::Native, test::RunningTween, test::Translation;

class TweenComponents : public testing::Test {
 protected:
  void SetUp() override { test::StartHost(); }
};

TEST_F(TweenComponents, AListTakesItsValuesInEqualShares) {
  const StoredAtom list =
      ListTween(1, kTweenInt16, {BigEndian16({10}), BigEndian16({20}), BigEndian16({30}), BigEndian16({40})});
  RunningTween tween(list);
  for (const auto& [time, value] : std::vector<std::pair<TimeValue, int16_t>>{
           {0, 10}, {25, 10}, {26, 20}, {50, 20}, {51, 30}, {99, 40}, {100, 40}}) {
    EXPECT_EQ(tween.At<int16_t>(time), value) << time;
  }
  // Over 65536 units a time is its position: 3 shares of 21845, 21846 and 43691 units leave fractions of
  // 65535, 2 and 1 units, and only 2 or more take the next value.
  RunningTween thirds(ListTween(1, kTweenInt16, {BigEndian16({10}), BigEndian16({20}), BigEndian16({30})}),
                      65536);
  for (const auto& [time, value] :
       std::vector<std::pair<TimeValue, int16_t>>{{21845, 10}, {21846, 20}, {43691, 20}, {43692, 30}}) {
    EXPECT_EQ(thirds.At<int16_t>(time), value) << time;
  }
  EXPECT_EQ(RunningTween(ListTween(1, kTweenFloat, {BigEndian32({3})})).At(0), Native(3.0F));
  EXPECT_EQ(RunningTween(ListTween(1, kTweenMatrix, {BigEndian(Translation(2, 5))})).At<Matrix3x3>(70),
            Translation(2, 5));
  // An empty list has no entry for any time: nothing is sent, and that is answered.
  RunningTween empty(ListTween(1, kTweenInt16, {}));
  EXPECT_EQ(empty.At(50), Bytes());
  EXPECT_EQ(empty.Status(), ErrAtomNotFound);
}

TEST_F(TweenComponents, ASpinTurnsAboutTheOrigin) {
  // A quarter turn and two more, half way: a quarter of a turn.
  const Matrix3x3 turned = RunningTween(SpinTween(1, kFixedOne / 4, 2 * kFixedOne)).At<Matrix3x3>(50);
  EXPECT_EQ(turned.a, 0);
  EXPECT_EQ(turned.d, 0);
  EXPECT_EQ(std::abs(turned.b), kFixedOne);
  EXPECT_EQ(turned.c, -turned.b);
  EXPECT_EQ(turned.tx, 0);
  EXPECT_EQ(turned.ty, 0);
}

// The angle is the fraction of a turn that start + turns x position leaves, whatever the whole turns, and
// turns the x axis towards the y axis as the host's rotation does.
TEST_F(TweenComponents, ASpinKeepsOnlyTheFractionOfATurn) {
  const struct {
    double start, turns;
    TimeValue time;
    int degrees;
  } kCases[] = {
      {0, 1, 25, 90},         {0.75, 1, 50, 90},  // 1.25 turns.
      {0.25, -0.5, 100, 270},                     // -0.25 turns.
      {0, 100.25, 100, 90},                       // Far more degrees than a `Fixed16` holds.
      {0.5, 0, 60, 180},
  };
  for (const auto& [start, turns, time, degrees] : kCases) {
    Matrix3x3 expected;
    MakeIdentityMatrix(&expected);
    RotateMatrixBy(&expected, degrees * kFixedOne, 0, 0);
    const auto fixed = [](double value) { return static_cast<Fixed16>(value * kFixedOne); };
    EXPECT_EQ(RunningTween(SpinTween(1, fixed(start), fixed(turns))).At<Matrix3x3>(time), expected)
        << start << " + " << turns << " turns at " << time;
  }
}

TEST_F(TweenComponents, AMultiMatrixTweenChainsMatricesAndLeavesOutOtherValues) {
  const StoredAtom chain = MultiMatrixTween(
      1, {TweenBetween(1, kTweenMatrix, BigEndian(Translation(2, 0)), BigEndian(Translation(4, 0))),
          TweenBetween(2, kTweenInt16, BigEndian16({1}), BigEndian16({5})),
          TweenBetween(3, kTweenMatrix, BigEndian(Translation(0, 3)), BigEndian(Translation(0, 3)))});
  EXPECT_EQ(RunningTween(chain).At<Matrix3x3>(50), Translation(3, 3));
}

TEST_F(TweenComponents, APolygonThatShrinksToAPointMapsOntoTheTinyUnitSquare) {
  const TweenFigure square = {{{0, 0}, {kFixedOne, 0}, {kFixedOne, kFixedOne}, {0, kFixedOne}}};
  const TweenFigure point = {{{7, 7}, {7, 7}, {7, 7}, {7, 7}}};
  const Matrix3x3 tiny = RunningTween(PolygonTween(1, square, point, point)).At<Matrix3x3>(40);
  EXPECT_EQ(tiny.a, 1);
  EXPECT_EQ(tiny.d, 1);
  EXPECT_EQ(tiny.b, 0);
  EXPECT_EQ(tiny.c, 0);
  EXPECT_EQ(tiny.tx, 0);
  EXPECT_EQ(tiny.ty, 0);
  // Half way from the square to one twice its size.
  const TweenFigure doubled = {
      {{0, 0}, {2 * kFixedOne, 0}, {2 * kFixedOne, 2 * kFixedOne}, {0, 2 * kFixedOne}}};
  const Matrix3x3 grown = RunningTween(PolygonTween(1, square, square, doubled)).At<Matrix3x3>(50);
  EXPECT_EQ(grown.a, kFixedOne + kFixedOne / 2);
  EXPECT_EQ(grown.d, kFixedOne + kFixedOne / 2);
}

// Only four corners at one point give way to the tiny unit square. Three corners at one point, or four on one
// line, are a figure of their own, onto which no matrix maps the square: the tween sends the matrix that it
// made last, here the one for the start, the square grown to twice its size.
TEST_F(TweenComponents, OnlyFourCornersAtOnePointGiveWayToTheTinyUnitSquare) {
  constexpr Fixed16 k1 = kFixedOne, k2 = 2 * kFixedOne, k7 = 7 * kFixedOne, k9 = 9 * kFixedOne;
  const TweenFigure square = {{{0, 0}, {k1, 0}, {k1, k1}, {0, k1}}};
  const TweenFigure doubled = {{{0, 0}, {k2, 0}, {k2, k2}, {0, k2}}};
  Matrix3x3 grown = kIdentityMatrix, tiny = kIdentityMatrix;
  grown.a = grown.d = k2;
  tiny.a = tiny.d = 1;
  const struct {
    const char* what;
    TweenFigure end;
    const Matrix3x3& sent;
  } kCases[] = {
      {"four at one point", {{{k7, k7}, {k7, k7}, {k7, k7}, {k7, k7}}}, tiny},
      {"all but the first", {{{k9, k7}, {k7, k7}, {k7, k7}, {k7, k7}}}, grown},
      {"all but the second", {{{k7, k7}, {k7, k9}, {k7, k7}, {k7, k7}}}, grown},
      {"all but the third", {{{k7, k7}, {k7, k7}, {k9, k9}, {k7, k7}}}, grown},
      {"all but the fourth", {{{k7, k7}, {k7, k7}, {k7, k7}, {k9, k7}}}, grown},
      {"four with one x", {{{k7, 0}, {k7, k1}, {k7, k9}, {k7, k2}}}, grown},
      {"four with one y", {{{0, k7}, {k1, k7}, {k9, k7}, {k2, k7}}}, grown},
  };
  for (const auto& [what, end, sent] : kCases) {
    RunningTween tween(PolygonTween(1, square, doubled, end));
    EXPECT_EQ(tween.At<Matrix3x3>(0), grown) << what;
    EXPECT_EQ(tween.At<Matrix3x3>(RunningTween::kDuration), sent) << what;
  }
  // Before it has made any, the matrix that it sends for such a figure is the identity that Reset leaves.
  const TweenFigure three_at_one = kCases[1].end;
  EXPECT_EQ(RunningTween(PolygonTween(1, square, three_at_one, three_at_one)).At<Matrix3x3>(50),
            kIdentityMatrix);
}

// A contour from (0, 0) to (100, 50), and back, since contours close.
Bytes Slope() { return drawing::VectorStream().Draw(drawing::Path().To({0, 0}).To({100, 50})).Bytes(); }

constexpr FixedXY At(int x, int y) { return {x * kFixedOne, y * kFixedOne}; }

// Lengths along a path are rounded, so a point may miss by a unit or two.
MATCHER_P(Near, point, "") { return std::abs(arg.x - point.x) <= 2 && std::abs(arg.y - point.y) <= 2; }

TEST_F(TweenComponents, PathTweensFollowThePath) {
  RunningTween point(Tween(1, kPathToPointTween, Slope()));
  EXPECT_THAT(point.At<FixedXY>(0), Near(At(0, 0)));
  EXPECT_THAT(point.At<FixedXY>(25), Near(At(50, 25)));
  EXPECT_THAT(point.At<FixedXY>(50), Near(At(100, 50)));
  EXPECT_THAT(point.At<FixedXY>(100), Near(At(0, 0)));

  RunningTween steps(Tween(1, kPathToPointTween, Slope(), {TweenOption(kTweenFlagsAtom, kTweenIsRelative)}));
  EXPECT_THAT(steps.At<FixedXY>(0), Near(At(0, 0)));
  EXPECT_THAT(steps.At<FixedXY>(25), Near(At(50, 25)));
  EXPECT_THAT(steps.At<FixedXY>(50), Near(At(50, 25)));
  EXPECT_THAT(steps.At<FixedXY>(100), Near(At(-100, -50)));

  // Along a level line to the right, nothing turns.
  const Bytes level = drawing::VectorStream().Draw(drawing::Path().To({10, 5}).To({30, 5})).Bytes();
  Matrix3x3 along = kIdentityMatrix;
  along.tx = 20 * kFixedOne;
  along.ty = 5 * kFixedOne;
  EXPECT_EQ(RunningTween(Tween(1, kPathToTranslationAndRotationTween, level)).At<Matrix3x3>(25), along);

  EXPECT_EQ(RunningTween(Tween(1, kPathXToYTween, Slope())).At<Fixed16>(50), 25 * kFixedOne);
  EXPECT_EQ(RunningTween(Tween(1, kPathYToXTween, Slope())).At<Fixed16>(50), 50 * kFixedOne);
}

// The distance along the path is the position times the path's length, rounded. A quarter of the way round a
// line 100 + 3 / 65536 long and back is 2 x 6553603 / 4 = 3276801.5 units, which rounds up.
TEST_F(TweenComponents, APathTweenRoundsTheDistanceThatThePositionGives) {
  const Bytes line =
      drawing::VectorStream().Draw(drawing::Path().To({0, 0}).To({100 + 3.0 / kFixedOne, 0})).Bytes();
  const FixedXY point = RunningTween(Tween(1, kPathToPointTween, line)).At<FixedXY>(25);
  EXPECT_EQ(point.x, 3276802);
  EXPECT_EQ(point.y, 0);
}

TEST_F(TweenComponents, APathTweenWithoutAPathIsRefused) {
  const Bytes zero_first = test::ByteWriter().Big32(8).Tag("zero"_tag).Add(Slope());
  EXPECT_EQ(RunningTween(Tween(1, kPathToPointTween, zero_first)).Status(), ErrBadTweenData);
  const Bytes no_path = drawing::VectorStream().Color(0xFF000000).Bytes();
  EXPECT_EQ(RunningTween(Tween(1, kPathToTranslationTween, no_path)).Status(), ErrBadTweenData);
  // Empty data leave the tween without a path, which is no error.
  EXPECT_EQ(RunningTween(Tween(1, kPathToPointTween, {})).Status(), ResultOK);
}

// A tween track at 600 to the second, of one sample of 600.
class TweenHandler : public TweenComponents {
 protected:
  void SetUp() override {
    TweenComponents::SetUp();
    track_ = NewTweenTrack(
        movie_.get(),
        {{StoredContainer({TweenBetween(1, kTweenInt16, BigEndian16({0}), BigEndian16({9}))}), 600}});
    ASSERT_NE(track_, nullptr);
  }
  ComponentInstance Handler() const { return MediaHandlerInstance(TrackMedia(track_)); }

  UniqueMovie movie_ = NewMovie();
  Track track_ = nullptr;
};

TEST_F(TweenHandler, InterestingTimesAlwaysLieInTheDirectionAsked) {
  using MediaHandlerCalls::kNextInterestingTime;
  constexpr int16_t kItself = kNotableTimeItself;
  const struct {
    int16_t flags;
    TimeValue time;
    Fixed16 rate;
    TimeValue next;
  } kCases[] = {
      {0, 0, kFixedOne, 20},        {0, 19, kFixedOne, 20},       {0, 20, kFixedOne, 40},
      {kItself, 20, kFixedOne, 20}, {kItself, 21, kFixedOne, 40}, {0, 590, kFixedOne, 600},
      {0, 600, kFixedOne, kNoTime}, {0, 40, -kFixedOne, 20},      {0, 41, -kFixedOne, 40},
      {0, 1, -kFixedOne, 0},        {0, 0, -kFixedOne, kNoTime},  {kItself, 600, kFixedOne, 600},
  };
  for (const auto& [flags, time, rate, expected] : kCases) {
    TimeValue next = 12345;
    ASSERT_EQ(Call(Handler(), kNextInterestingTime, flags, time, &next, rate), ResultOK);
    EXPECT_EQ(next, expected) << time << " at rate " << rate << " with flags " << flags;
  }
}

TEST_F(TweenHandler, TellsItsDelegateItsCapabilities) {
  uint32_t capabilities = 0;
  ASSERT_EQ(Call(Handler(), GenericMediaCalls::kReportCapabilities, &capabilities), ResultOK);
  EXPECT_EQ(capabilities, 704u);
}

TEST_F(TweenHandler, ItCanStepWhateverItsDelegateSays) {
  bool has = false;
  ASSERT_EQ(Call(Handler(), MediaHandlerCalls::kReportsCharacteristic, "step"_tag, &has), ResultOK);
  EXPECT_TRUE(has);
  ASSERT_EQ(Call(Handler(), MediaHandlerCalls::kReportsCharacteristic, "what"_tag, &has), ResultOK);
  EXPECT_FALSE(has);
}

// The host's generic media handler, having the characteristics that a test gives it.
struct {
  ComponentEntry entry = nullptr;
  std::vector<FourCharTag> has;
} generic;

Slot HaveCharacteristics(ComponentCallBlock* call, void* storage) {
  if (call->selector != MediaHandlerCalls::kReportsCharacteristic) return generic.entry(call, storage);
  const auto characteristic = static_cast<FourCharTag>(call->Parameter(0));
  *reinterpret_cast<bool*>(call->Parameter(1)) = std::ranges::count(generic.has, characteristic) > 0;
  return ResultOK;
}

// The delegate answers first; only a "step" that it does not have is answered 1 all the same.
TEST_F(TweenComponents, ReportsTheCharacteristicsOfItsDelegateAndStepping) {
  generic = {};
  const test::Interposed having("mhlr"_tag, "gnrc"_tag, HaveCharacteristics, generic.entry);
  const UniqueMovie movie = NewMovie();
  const Track track = NewTweenTrack(
      movie.get(),
      {{StoredContainer({TweenBetween(1, kTweenInt16, BigEndian16({0}), BigEndian16({9}))}), 600}});
  ASSERT_NE(track, nullptr);
  const ComponentInstance handler = MediaHandlerInstance(TrackMedia(track));
  const struct {
    const char* what;
    std::vector<FourCharTag> delegate_has;
    FourCharTag asked;
    bool has;
  } kCases[] = {
      {"step, which it lacks", {}, "step"_tag, true},
      {"step, which it has", {"step"_tag}, "step"_tag, true},
      {"step, when it has another", {"what"_tag}, "step"_tag, true},
      {"another, which it has", {"what"_tag}, "what"_tag, true},
      {"another, when it has step", {"step"_tag}, "what"_tag, false},
      {"another, which it lacks", {}, "what"_tag, false},
  };
  for (const auto& [what, delegate_has, asked, has] : kCases) {
    generic.has = delegate_has;
    bool answer = !has;
    ASSERT_EQ(Call(handler, MediaHandlerCalls::kReportsCharacteristic, asked, &answer), ResultOK) << what;
    EXPECT_EQ(answer, has) << what;
  }
}

}  // namespace
}  // namespace ferrolink::host
