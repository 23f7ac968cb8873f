/*
 * Tests the tween runner from stored atoms to delivered values. Most cases wrap a tween atom in
 * RunningTween, which reports the status or the value at a time, by default out of a duration of
 * 100. One test creates the runner itself, to check delivery to a procedure or a block. Tween data
 * is stored big-endian, while results are compared in native form.
 */
#include <gtest/gtest.h>

#include "tests/support/tweens.h"

namespace ferrolink::host {
namespace {

using test::Bytes, test::Native, test::RunningTween;

StoredAtom ZeroToOne(uint32_t id = 1) { return Tween(id, kTweenFixed, BigEndian32({0, kFixedOne})); }

TEST(TweenRunner, RunsStraightBetweenValuesOfEachPlainType) {
  Matrix3x3 moved = kIdentityMatrix, quarter_way = kIdentityMatrix;
  moved.a = 5 * kFixedOne, moved.ty = -400;
  quarter_way.a = 2 * kFixedOne, quarter_way.ty = -100;
  // The extreme cases have differences wider than their type: from INT32_MAX to INT32_MIN + 3 is
  // -(2^32 - 4), a quarter of which is -(2^30 - 1), so the value is 0x40000000. For 16 bits, -10 +
  // 11 / 4 is -7.25 and gives -7. A draw mode blends its colour but still has the start's mode at
  // a quarter.
  const struct {
    TweenValueType type;
    Bytes start, end, at_a_quarter;
  } kCases[] = {
      {kTweenInt16, BigEndian16({-10}), BigEndian16({1}), Native(int16_t{-7})},
      {kTweenInt32, BigEndian32({INT32_MAX}), BigEndian32({INT32_MIN + 3}), Native(0x40000000)},
      {kTweenFixed, BigEndian32({0}), BigEndian32({360 * kFixedOne}), Native(90 * kFixedOne)},
      {kTweenPoint, BigEndian16({0, 8}), BigEndian16({8, -8}), Native(Point16{2, 4})},
      {kTweenRect, BigEndian16({0, 0, 4, 4}), BigEndian16({4, 8, 16, 20}), Native(Rect16{1, 2, 7, 8})},
      {kTweenMatrix, BigEndian(kIdentityMatrix), BigEndian(moved), Native(quarter_way)},
      {kTweenColor, BigEndian16({0, 60000, 7}), BigEndian16({60000, 0, 7}),
       Native(ColorRGB16{15000, 45000, 7})},
      {kTweenDrawMode, BigEndian16({0, kModeBlend, 0, 0, 8}), BigEndian16({0, kModeCopy, 40000, 4, 0}),
       Native(DrawModeRecord{kModeBlend, {10000, 1, 6}})},
      {kTweenFloat, BigEndian32({3}), BigEndian32({2}), Native(2.75F)},
      {kTweenWide, BigEndian32({INT32_MIN, 0}), BigEndian32({INT32_MAX, -4}), Native(INT64_MIN / 2 - 1)},
      {kTweenFixedPoint, BigEndian32({0, 40}), BigEndian32({-40, 0}), Native(FixedXY{-10, 30})},
  };
  for (const auto& [type, start, end, at_a_quarter] : kCases) {
    EXPECT_EQ(RunningTween(TweenBetween(1, type, start, end)).At(25), at_a_quarter) << type;
    // One byte short in the end value is enough for the data to be refused.
    const Bytes cut(end.begin(), end.end() - 1);
    EXPECT_EQ(RunningTween(TweenBetween(1, type, start, cut)).Status(), ErrBadTweenData) << type;
  }
}

TEST(TweenRunner, HoldsTheTimeWithinTheDuration) {
  RunningTween tween(ZeroToOne());
  EXPECT_EQ(tween.At(INT32_MIN), Native(0));
  EXPECT_EQ(tween.At(50), Native(0x8000));
  EXPECT_EQ(tween.At(INT32_MAX), Native(kFixedOne));
  // A duration of 0 gives the end value, with no division by it.
  EXPECT_EQ(RunningTween(ZeroToOne(), 0).At(0), Native(kFixedOne));
}

TEST(TweenRunner, DeliversToAProcedureOrALockedBlock) {
  const UniqueAtomContainer container = NewContainer({ZeroToOne()});
  UniqueTweenRunner runner;
  const AtomRef atom = test::FindAtom(container.get(), {{kTweenAtom}});
  ASSERT_EQ(CreateTweenRunner(Out(runner), container.get(), atom, 4), ResultOK);

  // Packs value, size and seed into one byte string for a single comparison, and returns an error
  // to show that RunTween passes the procedure's result on.
  const TweenValueProc take = [](Slot reference, const void* value, uint32_t size, uint32_t seed, auto...) {
    FromSlot<Bytes&>(reference) = Native(LoadNative<Fixed16>(value), size, seed);
    return ErrAborted;
  };
  Bytes taken;
  EXPECT_EQ(RunTween(runner.get(), 1, nullptr, nullptr, take, ToSlot(&taken)), ErrAborted);
  EXPECT_EQ(taken, Native(0x4000, 4, 1));

  const UniqueBlock<> block(NewMovableBlock(sizeof(Fixed16)));
  // The block already has the value's 4 bytes, so the result can be written while it is locked.
  // Time 3 of 4 gives 0xC000.
  LockMovableBlock(block.get());
  int32_t size = 0;
  EXPECT_EQ(RunTween(runner.get(), 3, block.get(), &size, nullptr, 0), ResultOK);
  EXPECT_EQ(test::ContainerBytes(block.get()), Native(0xC000));
  EXPECT_EQ(size, 4);
  // With neither a block nor a procedure there is nowhere to deliver the value, even though a size
  // is asked for.
  EXPECT_EQ(RunTween(runner.get(), 3, nullptr, &size, nullptr, 0), ErrBadParameter);
}

TEST(TweenRunner, FollowsSequenceEntriesButNotWithoutEnd) {
  // The entry names tween 7, so the value at half time is 0x8000 and not the constant 5 of tween
  // 1.
  StoredAtom tween = SequenceTween(1, 7, {Tween(1, kTweenFixed, BigEndian32({5, 5})), ZeroToOne(7)});
  EXPECT_EQ(RunningTween(tween).At(50), Native(0x8000));
  // Each pass wraps the previous tween in another sequence, so following the entries goes 20
  // levels deeper and must end in an error.
  for (int depth = 0; depth < 20; ++depth) tween = SequenceTween(1, 1, {tween});
  EXPECT_EQ(RunningTween(tween).Status(), ErrCallsTooDeep);
}

TEST(TweenRunner, RefusesWhatIsNoTween) {
  // In order: a leaf with nothing inside, a sequence naming an absent tween, a kind without data,
  // a kind of two bytes, and two kinds that no component handles. The last two carry 200 bytes so
  // that short data cannot be the cause.
  const std::pair<StoredAtom, ResultCode> kCases[] = {
      {Leaf(kTweenAtom, 1), ErrAtomNotFound},
      {SequenceTween(1, 2, {ZeroToOne()}), ErrAtomNotFound},
      {Parent(kTweenAtom, 1, {TweenOption(kTweenKindAtom, kTweenFixed)}), ErrAtomNotFound},
      {Parent(kTweenAtom, 1, {Leaf(kTweenKindAtom, 1, {0, 3})}), ErrMalformedAtom},
      {Tween(1, 0, Bytes(200)), ErrNoComponent},
      {Tween(1, kTweenRegion, Bytes(200)), ErrNoComponent},
  };
  for (const auto& [tween, expected] : kCases) EXPECT_EQ(RunningTween(tween).Status(), expected);
}

}  // namespace
}  // namespace ferrolink::host
