// The values that the tween components send, byte for byte: the list's conversions and the path's matrices.
#include <gmock/gmock.h>

#include "tests/support/host.h"
#include "tests/support/tweens.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::host {
namespace {

using test::Bytes, test::ByteWriter, test::Native, test::RunningTween, test::Translation;

class TweenValues : public testing::Test {
 protected:
  // Runs before each test body, since the bodies go straight on to running and opening tween
  // components.
  void SetUp() override { test::StartHost(); }
};

TEST_F(TweenValues, AListSendsEachTypeOfValueInNativeOrderAndLeavesItsOwnCopyAsStored) {
  // The off-diagonal entries are set so that bytes in the wrong order show up: 0x12345 is stored
  // as 00 01 23 45, which reads the same in only one order.
  Matrix3x3 matrix = kIdentityMatrix;
  matrix.b = 0x12345;
  matrix.ty = -7 * kFixedOne;
  const struct {
    // The first column picks the conversion, the second is the value as the tween's atom holds it,
    // big-endian, and the third the exact bytes that must arrive. Types made of several fields are
    // swapped field by field: a point is two 16-bit swaps, not one of 32 bits.
    TweenValueType type;
    Bytes stored;
    Bytes sent;
  } kCases[] = {
      {kTweenInt16, ByteWriter().Big16(0x1234), Native(uint16_t{0x1234})},
      {kTweenInt32, ByteWriter().Big32(0x12345678), Native(uint32_t{0x12345678})},
      {kTweenFixed, ByteWriter().Big32(0xFFFE8000), Native(uint32_t{0xFFFE8000})},
      {kTweenPoint, ByteWriter().Big16(3).Big16(0xFFFC), Native(uint16_t{3}, uint16_t{0xFFFC})},
      {kTweenRect, ByteWriter().Big16(1).Big16(2).Big16(3).Big16(0x400),
       Native(uint16_t{1}, uint16_t{2}, uint16_t{3}, uint16_t{0x400})},
      // A region's size counts its own word, the box of four and two words more.
      {kTweenRegion, ByteWriter().Big16(14).Big16(1).Big16(2).Big16(3).Big16(4).Big16(0x7FFF).Big16(0x100),
       Native(uint16_t{14}, uint16_t{1}, uint16_t{2}, uint16_t{3}, uint16_t{4}, uint16_t{0x7FFF},
              uint16_t{0x100})},
      {kTweenRegion, ByteWriter().Big16(10).Big16(1).Big16(2).Big16(0x300).Big16(4),
       Native(uint16_t{10}, uint16_t{1}, uint16_t{2}, uint16_t{0x300}, uint16_t{4})},
      // One too small for a box is its size alone; what follows stays as stored.
      {kTweenRegion, ByteWriter().Big16(2).Big16(0x102), Native(uint16_t{2}, uint8_t{1}, uint8_t{2})},
      {kTweenMatrix, BigEndian(matrix), Native(matrix)},
      {kTweenColor, ByteWriter().Big16(0xFFFF).Big16(0x8000).Big16(0x10),
       Native(uint16_t{0xFFFF}, uint16_t{0x8000}, uint16_t{0x10})},
      {kTweenDrawMode, ByteWriter().Big32(kModeBlend).Big16(0x1111).Big16(0x2222).Big16(0x3333),
       Native(kModeBlend, uint16_t{0x1111}, uint16_t{0x2222}, uint16_t{0x3333})},
      {kTweenFloat, ByteWriter().Big32(100000), Native(100000.0F)},
      {kTweenFloat, ByteWriter().Big32(0xFFFFFF00), Native(4294967040.0F)},  // Unsigned.
      {kTweenWide, ByteWriter().Big32(0x01020304).Big32(0x05060708), Native(int64_t{0x0102030405060708})},
      {kTweenFixedPoint, ByteWriter().Big32(5).Big32(0x80000000), Native(uint32_t{5}, uint32_t{0x80000000})},
  };
  for (const auto& [type, stored, sent] : kCases) {
    // The list holds the same value twice, so times 10 and 10 read the first entry and 90 the
    // second, and all three must give the same bytes.
    RunningTween list(ListTween(1, type, {stored, stored}));
    // A conversion of the stored value in place would undo itself on the second call.
    for (const TimeValue time : {10, 10, 90}) {
      EXPECT_EQ(list.At(time), sent) << type << " at " << time;
      EXPECT_EQ(list.Status(), ResultOK) << type;
    }
  }
}

TEST_F(TweenValues, AListRefusesAValueThatItCannotConvert) {
  // An unknown type, a matrix with only 4 bytes stored, and a region whose size word says 12 where
  // 4 bytes follow the atom's start. The region of size 2 in the test above passes because its
  // claim fits what is stored.
  const struct {
    TweenValueType type;
    Bytes stored;
  } kCases[] = {
      {TweenValueType{13}, ByteWriter().Big32(1)},
      {kTweenMatrix, ByteWriter().Big32(1)},
      {kTweenRegion, ByteWriter().Big16(12).Big16(0)},  // It claims more than it has.
  };
  for (const auto& [type, stored] : kCases) {
    RunningTween list(ListTween(1, type, {stored}));
    // Nothing may be sent, not even the part of the value that could be converted; the error shows
    // in the status alone.
    EXPECT_EQ(list.At(50), Bytes()) << type;
    EXPECT_EQ(list.Status(), ErrBadParameter) << type;
  }
}

TEST_F(TweenValues, AMultiMatrixTweenLeavesOutAPartThatFailsAndIsTheIdentityWithoutParts) {
  // A list of the unknown type 13, which fails whenever it is asked for a value. Its failure must
  // stay inside the chain.
  const StoredAtom broken = ListTween(2, TweenValueType{13}, {ByteWriter().Big32(1)});
  const StoredAtom chain = MultiMatrixTween(
      1, {TweenBetween(1, kTweenMatrix, BigEndian(Translation(2, 0)), BigEndian(Translation(4, 0))), broken});
  RunningTween tween(chain);
  // Half way from 2 to 4 is 3, so the good part arrives unchanged, and the status of the whole
  // tween stays clean of the broken part's error.
  EXPECT_EQ(tween.At<Matrix3x3>(50), Translation(3, 0));
  EXPECT_EQ(tween.Status(), ResultOK);
  EXPECT_EQ(RunningTween(MultiMatrixTween(1, {})).At<Matrix3x3>(50), kIdentityMatrix);
  // Each part applies after those before it: twice as wide, then 1 to the right.
  Matrix3x3 wider = kIdentityMatrix;
  wider.a = 2 * kFixedOne;
  const StoredAtom in_turn = MultiMatrixTween(
      1, {TweenBetween(1, kTweenMatrix, BigEndian(wider), BigEndian(wider)),
          TweenBetween(2, kTweenMatrix, BigEndian(Translation(1, 0)), BigEndian(Translation(1, 0)))});
  // With the doubling first, x becomes 2x + 1, so tx is 1. In the other order it would be 2(x +
  // 1), and tx would be 2.
  Matrix3x3 expected = Translation(1, 0);
  expected.a = 2 * kFixedOne;
  EXPECT_EQ(RunningTween(in_turn).At<Matrix3x3>(50), expected);
}

// Takes whole units, so that the expected values below can be written as plain coordinates.
constexpr FixedXY At(int x, int y) { return {x * kFixedOne, y * kFixedOne}; }

// Lengths along a path are rounded, so a value may miss by a unit or two.
MATCHER_P(NearMatrix, expected, "") {
  const Fixed16 got[] = {arg.a, arg.b, arg.c, arg.d, arg.tx, arg.ty};
  const Fixed16 want[] = {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty};
  for (size_t i = 0; i < std::size(got); ++i) {
    // The tolerance is in raw fixed-point units, not whole ones. It covers the six entries that a
    // path can change.
    if (std::abs(got[i] - want[i]) > 2) return false;
  }
  // The last column is never computed from the path, so it must match exactly.
  return arg.u == expected.u && arg.v == expected.v && arg.w == expected.w;
}

// The four factors are whole numbers, but the translation is already fixed-point, as At gives it.
// Entries a and b are where the x axis ends up, so a heading of (0, 1) is Linear(0, 1, -1, 0).
Matrix3x3 Linear(int a, int b, int c, int d, FixedXY translation = {}) {
  Matrix3x3 matrix = kIdentityMatrix;
  matrix.a = a * kFixedOne;
  matrix.b = b * kFixedOne;
  matrix.c = c * kFixedOne;
  matrix.d = d * kFixedOne;
  matrix.tx = translation.x;
  matrix.ty = translation.y;
  return matrix;
}

TEST_F(TweenValues, MatrixPathTweensTurnWithThePathAndThenByTheirInitialRotation) {
  // Down from (0, 0) to (0, 40) and back up: a quarter of the way is (0, 20), heading (0, 1).
  const Bytes down = drawing::VectorStream().Draw(drawing::Path().To({0, 0}).To({0, 40})).Bytes();
  // The option counts in turns, so one half is 180 degrees. It negates all four factors, taking
  // (0, 1, -1, 0) to (0, -1, 1, 0), and leaves the translation alone. The tween that only
  // translates must ignore it.
  const StoredAtom half_turn = TweenOption(kTweenRotationAtom, kFixedOne / 2);
  const struct {
    FourCharTag subtype;
    std::vector<StoredAtom> options;
    Matrix3x3 expected;
  } kCases[] = {
      {kPathToTranslationTween, {}, Linear(1, 0, 0, 1, At(0, 20))},
      {kPathToTranslationTween, {half_turn}, Linear(1, 0, 0, 1, At(0, 20))},
      {kPathToRotationTween, {}, Linear(0, 1, -1, 0)},
      {kPathToTranslationAndRotationTween, {}, Linear(0, 1, -1, 0, At(0, 20))},
      {kPathToTranslationAndRotationTween, {half_turn}, Linear(0, -1, 1, 0, At(0, 20))},
      {kPathToRotationTween, {half_turn}, Linear(0, -1, 1, 0)},
  };
  for (const auto& [subtype, options, expected] : kCases) {
    RunningTween tween(Tween(1, subtype, down, options));
    // Time 25 is a quarter of the tween, and so a quarter of the closed path's length of 80, which
    // is 20 down.
    EXPECT_THAT(tween.At<Matrix3x3>(25), NearMatrix(expected)) << subtype << " " << options.size();
  }
}

// The first step of a relative tween is from the path's first point, wherever the path starts.
TEST_F(TweenValues, RelativeTweensStepFromTheFirstPointOfAPathAwayFromTheOrigin) {
  const StoredAtom relative = TweenOption(kTweenFlagsAtom, kTweenIsRelative);
  // Right from (10, 5) to (30, 5), and back.
  const Bytes level = drawing::VectorStream().Draw(drawing::Path().To({10, 5}).To({30, 5})).Bytes();
  RunningTween steps(Tween(1, kPathToPointTween, level, {relative}));
  // Each value is the step since the one before, so the order of the times matters. The points are
  // x 10, 20, 30 and, once round, 10 again, which gives steps of 0, 10, 10 and -20.
  for (const auto& [time, x] : {std::pair{0, 0}, {25, 10}, {50, 10}, {100, -20}}) {
    EXPECT_EQ(steps.At<FixedXY>(time), At(x, 0)) << time;
  }
  // From (10, 20) to (110, 70).
  const Bytes slope = drawing::VectorStream().Draw(drawing::Path().To({10, 20}).To({110, 70})).Bytes();
  RunningTween y_steps(Tween(1, kPathXToYTween, slope, {relative}));
  RunningTween x_steps(Tween(1, kPathYToXTween, slope, {relative}));
  // Half way, y is 45 and x is 60, which are 25 and 50 past the start at (10, 20). Steps counted
  // from the origin would begin with 20 and 10 instead of 0.
  for (const auto& [time, y_step, x_step] : {std::tuple{0, 0, 0}, {50, 25, 50}}) {
    EXPECT_EQ(y_steps.At<Fixed16>(time), y_step * kFixedOne) << time;
    EXPECT_EQ(x_steps.At<Fixed16>(time), x_step * kFixedOne) << time;
  }
}

// A path tween initialized again without a flag atom keeps the mode it had.
TEST_F(TweenValues, APathTweenInitializedAgainWithoutFlagsStaysRelative) {
  // Opened directly instead of through RunningTween, because one instance has to be initialized
  // twice.
  const auto tween = test::Open(kTweenerType, kPathToPointTween);
  ASSERT_NE(tween, nullptr);
  const Bytes level = drawing::VectorStream().Draw(drawing::Path().To({10, 5}).To({30, 5})).Bytes();
  // Static, so that the procedure below can write to it without a capture; a lambda with captures
  // would not convert to a plain function pointer.
  static FixedXY sent;
  TweenRecord record = {.position = 0,
                        .procedure = [](Slot, const void* value, uint32_t size, uint32_t, ImageDescHandle,
                                        const CompletionProcRecord*, Slot, Slot) {
                          // Only a value of a point's size is taken; after any other, the marker
                          // set before the call stays and the check fails.
                          if (size == sizeof sent) sent = LoadNative<FixedXY>(value);
                          return ResultOK;
                        }};
  // The order is the test: the first pass sets the relative flag, and the second initializes the
  // same instance with no flag atom.
  for (const bool flagged : {true, false}) {
    std::vector<StoredAtom> options;
    if (flagged) options.push_back(TweenOption(kTweenFlagsAtom, kTweenIsRelative));
    const UniqueAtomContainer container = NewContainer({Tween(1, kPathToPointTween, level, options)});
    const AtomRef atom = LocateChildAtomByIndex(container.get(), kRootAtom, kTweenAtom, 1, nullptr);
    const AtomRef data = LocateChildAtomByIndex(container.get(), atom, kTweenDataAtom, 1, nullptr);
    ASSERT_EQ(Call(tween.get(), TweenerCalls::kInitialize, container.get(), atom, data), ResultOK);
    // A value that the tween cannot send here, so a call that sends nothing is not mistaken for a
    // step of zero.
    sent = At(-1, -1);
    ASSERT_EQ(Call(tween.get(), TweenerCalls::kComputeTweenValue, &record), ResultOK);
    EXPECT_EQ(sent, At(0, 0)) << flagged;  // Not (10, 5), where the path starts.
  }
}

TEST_F(TweenValues, CrossingTweensSendStepsInRelativeModeAndNeedEndsOnTheCurve) {
  const Bytes slope = drawing::VectorStream().Draw(drawing::Path().To({0, 0}).To({100, 50})).Bytes();
  const StoredAtom relative = TweenOption(kTweenFlagsAtom, kTweenIsRelative);
  RunningTween y_steps(Tween(1, kPathXToYTween, slope, {relative}));
  RunningTween x_steps(Tween(1, kPathYToXTween, slope, {relative}));
  // Asking for the same time twice gives a step of 0, and going back gives negative steps. The
  // values themselves are y 25, 25, 50, 0 and x 50, 50, 100, 0.
  for (const auto& [time, y_step, x_step] :
       {std::tuple{50, 25, 50}, {50, 0, 0}, {100, 25, 50}, {0, -50, -100}}) {
    EXPECT_EQ(y_steps.At<Fixed16>(time), y_step * kFixedOne) << time;
    EXPECT_EQ(x_steps.At<Fixed16>(time), x_step * kFixedOne) << time;
  }

  // The path's last point, (100, 50), is a control point and not on the curve.
  const Bytes curved_end =
      drawing::VectorStream().Draw(drawing::Path().To({0, 0}).Via({50, 80}).Via({100, 50})).Bytes();
  // The status is read before any value is asked for, so the crossing tween must refuse the path
  // when it is set up. The point tween below accepts the same path.
  EXPECT_EQ(RunningTween(Tween(1, kPathXToYTween, curved_end)).Status(), ErrBadTweenData);
  EXPECT_EQ(RunningTween(Tween(1, kPathToPointTween, curved_end)).Status(), ResultOK);
}

}  // namespace
}  // namespace ferrolink::host
