/*
 * Exercises the curve codec's path and vector-stream calls from a caller's side, mainly by sending
 * them to an opened codec instance. The tests build input with the Path and VectorStream helpers,
 * then compare the answers with bytes, lengths or points worked out apart from the codec.
 * Coordinates and lengths are 16.16 fixed point, so 65536 stands for 1. The fixture opens a new
 * codec for each test, so none depends on what another left behind.
 */
#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/host.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::curve {
namespace {

using namespace CurvePathCalls;
using namespace drawing;
using test::Bytes;

// Seeds point outputs; finding it there after a call shows that nothing was written.
constexpr FixedXY kUnwritten = {0x7777, 0x7777};

Bytes Contents(const host::UniqueBlock<>& block) {
  const auto bytes = host::BytesOf(block.get());
  return {bytes.begin(), bytes.end()};
}

double Distance(FixedXY a, Point b) { return std::hypot(a.x / 65536.0 - b.x, a.y / 65536.0 - b.y); }

class CurvePaths : public testing::Test {
 protected:
  template <class Call, class... Arguments>
  ResultCode Ask(Call call, Arguments&&... arguments) {
    return host::Call(codec_.get(), call, std::forward<Arguments>(arguments)...);
  }

  // -1 when nothing is written.
  double Length(const Path& path, uint32_t contour = 0) {
    // Seeded in fixed point, so that the division below turns an untouched value into -1. A
    // missing contour still answers ResultOK, which leaves this as its only sign.
    Wide64 length = -kFixedOne;
    EXPECT_EQ(Ask(kCurveContourLength, path.Bytes().data(), contour, &length), ResultOK);
    return static_cast<double>(length) / kFixedOne;
  }

  // Contour 0 measures through the whole path, while 1 and up pick a single contour. A length past
  // the end also returns 0, so it shows only in both values staying kUnwritten.
  std::pair<FixedXY, FixedXY> PointAndTangent(const Path& path, double length, uint32_t contour = 0) {
    FixedXY point = kUnwritten, tangent = kUnwritten;
    EXPECT_EQ(Ask(kCurvePointAtLength, path.Bytes().data(), contour, ToFixed(length), &point, &tangent), 0);
    return {point, tangent};
  }

  host::UniqueInstance codec_ = test::Open(kImageDecompressorType, kCurveCodecType);
};

TEST(CurvePathFormat, CountsAreCheckedAgainstTheSize) {
  const Bytes path = Path().Rectangle(0, 0, 1, 1).NewContour().Circle({}, 1).Bytes();
  EXPECT_TRUE(HoldsCurvePath(path.data(), path.size()));
  for (size_t size = 0; size < path.size(); ++size) EXPECT_FALSE(HoldsCurvePath(path.data(), size)) << size;
  // In 32 bits, the bytes of these many points wrap around to 36.
  const Bytes vast = test::ByteWriter().Big32(1).Big32(0xFC0FC100).Zeros(1024);
  // A contour takes 4 bytes for its count, 4 for each 32 flags begun and 8 for each point. Cut to
  // 32 bits, the points here come to 0xE07E0800 and the flags to 0x1F81F820, which with the count
  // make 36. A wrapped sum would thus fit the 1032 bytes given.
  EXPECT_FALSE(HoldsCurvePath(vast.data(), vast.size()));
}

TEST_F(CurvePaths, InsertingAnywhereKeepsTheOtherPointsBitsAndContours) {
  const auto between_others = [](const std::vector<std::pair<FixedXY, bool>>& nodes) {
    Path path = Path().Circle({}, 3).NewContour();
    for (const auto& [point, is_control] : nodes) path.Add(point, is_control);
    return path.Circle({}, 5).Bytes();
  };
  std::vector<std::pair<FixedXY, bool>> nodes;
  const host::UniqueBlock<> path = host::BlockOf(between_others(nodes));
  test::Random random;
  for (int count = 0; count < 70; ++count) {
    // At 32 points the single flag word is full. Inserting at the front then shifts all the flags
    // and carries the last into a new word, so that case is forced rather than left to chance.
    const int index = count == 32 ? 0 : random.Below(count + 1);
    const FixedXY point = {count, -count};
    const bool is_control = random.Below(2);
    nodes.insert(nodes.begin() + index, {point, is_control});
    ASSERT_EQ(Ask(kCurveInsertPathPoint, &point, path.get(), 1, index, !is_control), ResultOK);
    ASSERT_EQ(Contents(path), between_others(nodes)) << count;
  }
  EXPECT_EQ(Ask(kCurveInsertPathPoint, &kUnwritten, path.get(), 1, 71, true), ErrBadParameter);
  EXPECT_EQ(Ask(kCurveInsertPathPoint, &kUnwritten, path.get(), 3, 0, true), ErrBadParameter);
  EXPECT_EQ(Ask(kCurveInsertPathPoint, &kUnwritten, nullptr, 0, 0, true), ResultOK);
  // The 70 inserted points alone need 560 bytes, so the counts now promise more than the block
  // holds.
  host::ResizeMovableBlock(path.get(), 100);
  EXPECT_EQ(Ask(kCurveInsertPathPoint, &kUnwritten, path.get(), 0, 0, true), ErrBadParameter);
}

TEST_F(CurvePaths, PointsAreCountedReadAndWritten) {
  Bytes path = Path().NewContour().NewContour().To({1, 2}).Via({3, 4}).Bytes();
  // The first NewContour leaves contour 0 empty. Contour 2 does not exist, yet it counts as 0
  // points rather than as an error.
  for (const auto& [contour, expected] : {std::pair(0, 0), {1, 2}, {2, 0}}) {
    int32_t count = -1;
    EXPECT_EQ(Ask(kCurveContourPointCount, path.data(), contour, &count), ResultOK);
    EXPECT_EQ(count, expected);
  }
  FixedXY point = kUnwritten;
  bool on_curve = true;
  EXPECT_EQ(Ask(kCurveReadPathPoint, path.data(), 2, 0, &point, &on_curve), ErrBadParameter);
  EXPECT_EQ(Ask(kCurveReadPathPoint, path.data(), 1, 2, &point, &on_curve), ErrBadParameter);
  EXPECT_EQ(Ask(kCurveReadPathPoint, nullptr, 0, 0, &point, &on_curve), ErrBadParameter);
  EXPECT_EQ(point, kUnwritten);
  EXPECT_EQ(Ask(kCurveReadPathPoint, path.data(), 1, 1, &point, &on_curve), ResultOK);
  EXPECT_FALSE(on_curve);

  EXPECT_EQ(Ask(kCurveWritePathPoint, path.data(), 1, 0, &point, false), ResultOK);
  // Without a point only the flag changes, and the coordinates stay {3, 4}.
  EXPECT_EQ(Ask(kCurveWritePathPoint, path.data(), 1, 1, nullptr, true), ResultOK);
  EXPECT_EQ(Ask(kCurveWritePathPoint, path.data(), 1, 2, &point, true), ErrBadParameter);
  EXPECT_EQ(path, Path().NewContour().NewContour().Via({3, 4}).To({3, 4}).Bytes());
}

TEST(CurveStreams, AreBuiltWhileBlocksMoveAndAllocationsFail) {
  // Hands errors back instead of expecting success, since a failed allocation is an outcome the
  // job has to survive. The instance is declared before the blocks and so is destroyed after them,
  // on early returns too.
  const auto job = [] {
    const host::UniqueInstance instance = test::Open(kImageDecompressorType, kCurveCodecType);
    const ComponentInstance codec = instance.get();
    if (!codec) return ErrOutOfMemory;
    host::UniqueBlock<> path, stream;
    const FixedXY point = {1, 2};
    if (const ResultCode error = host::Call(codec, kCurveMakeEmptyPath, host::Out(path))) return error;
    if (const ResultCode error = host::Call(codec, kCurveMakeStream, host::Out(stream))) return error;
    ResultCode error = host::Call(codec, kCurveInsertPathPoint, &point, path.get(), 0, 0, false);
    if (!error) error = host::Call(codec, kCurveAppendAtom, "note"_tag, 3, "abc", stream.get());
    if (!error) error = host::Call(codec, kCurveAppendPathAtom, path.get(), stream.get());
    if (!error) error = host::Call(codec, kCurveAppendEndAtom, stream.get());
    if (error) return error;
    test::ByteWriter expected;
    // Sizes include the 8-byte header and are not padded: 8 + 3 = 11 for the note, and 8 + 20 = 28
    // for a path made of a contour count, a point count, one flag word and one point. The word's
    // top bit belongs to the first point and is set because that point was inserted off the curve.
    expected.Big32(11).Text("noteabc").Big32(28).Text("path").Big32(1).Big32(1).Big32(0x80000000);
    EXPECT_EQ(Contents(stream), expected.Big32(1).Big32(2).Big32(0).Text("zero").Get());
    return ResultOK;
  };
  EXPECT_EQ(test::CheckMemoryDiscipline(job), "");
}

TEST_F(CurvePaths, AtomsAreFoundAtUnpaddedOffsetsAndOnlyWhenWhole) {
  const Bytes bytes = VectorStream().Atom("note"_tag, Bytes(3)).Rule(kFillWinding).Bytes();
  const host::UniqueBlock<> stream = host::BlockOf(bytes);
  int32_t size = 0;
  uint8_t* data = nullptr;
  EXPECT_EQ(Ask(kCurveFindAtom, stream.get(), kFillRuleAtom, &size, &data), ResultOK);
  EXPECT_EQ(size, 4);
  // The note takes 11 bytes and the next header 8, hence 19. The pointer leads into the block
  // itself, so it holds only while the block stays in place.
  EXPECT_EQ(data, *stream + 19);
  EXPECT_EQ(Ask(kCurveFindAtom, stream.get(), kEndAtom, nullptr, &data), ResultOK);
  EXPECT_EQ(Ask(kCurveFindAtom, stream.get(), kPathAtom, &size, &data), ErrAtomNotFound);
  EXPECT_EQ(Ask(kCurveFindAtom, stream.get(), kFillRuleAtom, nullptr, nullptr), ErrBadParameter);
  // Each size spoils the atom at offset 11 in its own way: 4 is less than its header, 21 ends at
  // 32, one past the stream's 31 bytes, and 0xFFFFFFF5 added to 11 wraps around to 0 in 32 bits.
  for (const uint32_t damaged_size : {4u, 21u, 0xFFFFFFF5u}) {
    StoreBig32(*stream + 11, damaged_size);
    EXPECT_EQ(Ask(kCurveFindAtom, stream.get(), kFillRuleAtom, &size, &data), ErrAtomNotFound);
  }
}

TEST_F(CurvePaths, ContoursAreMeasuredClosedAndCountedWithoutTheEmptyOnes) {
  // Polygon begins a contour of its own, so NewContour leaves an empty one between the shapes. The
  // length calls skip it, which makes the triangle contour 2.
  const Path path = Path().Rectangle(0, 0, 10, 10).NewContour().Polygon({{20, 0}, {23, 0}, {23, 4}});
  EXPECT_EQ(Length(path, 0), 52);
  EXPECT_EQ(Length(path, 1), 40);
  EXPECT_EQ(Length(path, 2), 12);
  EXPECT_EQ(Length(path, 3), -1);
  EXPECT_EQ(Length(Path()), 0);
  EXPECT_EQ(Ask(kCurveContourLength, path.Bytes().data(), 0, nullptr), ErrBadParameter);
  // The perimeter, 2 * 65535 + 2 = 131072, is more than 16.16 can hold, so the answer stops at the
  // largest value.
  EXPECT_EQ(Length(Path().Rectangle(-32768, 0, 32767, 1)), INT32_MAX / 65536.0);

  const auto place = [](Point point, Point tangent) { return std::pair(point.Fixed(), tangent.Fixed()); };
  EXPECT_EQ(PointAndTangent(path, 15), place({10, 5}, {0, 1}));
  // A length that ends a segment is found in that segment, and the contour's whole length in its last.
  EXPECT_EQ(PointAndTangent(path, 10), place({10, 0}, {1, 0}));
  EXPECT_EQ(PointAndTangent(path, 40, 1), place({0, 0}, {0, -1}));
  EXPECT_EQ(PointAndTangent(Path().To({0, 0}).Via({0, 0}).To({30, 40}), 50, 1), place({30, 40}, {0.6, 0.8}));
  EXPECT_EQ(PointAndTangent(path, 41), place({21, 0}, {1, 0}));
  // The first two sides use up 3 + 4, leaving 2.5 of the closing side's 5, halfway from {23, 4} to
  // {20, 0}.
  EXPECT_EQ(PointAndTangent(path, 9.5, 2), place({21.5, 2}, {-0.6, -0.8}));
  EXPECT_EQ(PointAndTangent(path, 41, 1), std::pair(kUnwritten, kUnwritten));

  // A contour whose first and last points are both controls starts midway between them. If the
  // last is on the curve, as in the next check, the contour starts there instead.
  EXPECT_EQ(PointAndTangent(Path().Via({0, 0}).To({9, 9}).Via({4, 2}), 0).first, (Point{2, 1}.Fixed()));
  EXPECT_EQ(PointAndTangent(Path().Via({0, 0}).To({9, 9}).To({4, 2}), 0).first, (Point{4, 2}.Fixed()));
  EXPECT_EQ(Length(Path().To({0, 0}).To({3, 0}).To({3, 4}).Via({0, 0})), 12);
}

TEST_F(CurvePaths, QuadraticsAgreeWithNumericalIntegration) {
  constexpr int kSteps = 4000;
  // Each curve starts at the origin. With {80, 0} and {20, 0}, x = 160t - 140t^2 climbs to about
  // 45.7 at t = 4/7 and falls back to 20, so the length is about 71.4.
  const std::pair<Point, Point> kControlsAndEnds[] = {
      {{50, 120}, {100, 0}},
      {{300, 10}, {-20, 40}},
      {{10, 0}, {20, 0}},  // Evenly straight.
      {{0, 0}, {30, 40}},
      {{30, 40}, {30, 40}},  // At rest at one end.
      {{80, 0}, {20, 0}},
      {{80, 0.001}, {20, 0}},             // Doubling back.
      {{1000.00002, 500}, {2000, 1000}},  // All but straight.
  };
  for (const auto& each : kControlsAndEnds) {
    const Point control = each.first, end = each.second;
    SCOPED_TRACE(testing::Message() << control.x << ", " << control.y);
    const Path path = Path().To({0, 0}).Via(control).To(end);
    const auto at = [&](double t) { return control * (2 * t * (1 - t)) + end * (t * t); };
    double length = 0;
    for (int i = 1; i <= kSteps; ++i) {
      const Point here = at(1.0 * i / kSteps), step = here - at((i - 1.0) / kSteps);
      length += std::hypot(step.x, step.y);
      // Compares at t = 0.225, 0.45, 0.675 and 0.9, clear of the ends, where some of these curves
      // come to rest.
      if (i % 900 != 0) continue;
      const auto [point, tangent] = PointAndTangent(path, length);
      EXPECT_LE(Distance(point, here), 0.101);
      EXPECT_LE(Distance(tangent, step * (1 / std::hypot(step.x, step.y))), 0.02);
    }
    EXPECT_NEAR(Length(path), length + std::hypot(end.x, end.y), 0.001);
  }
}

TEST_F(CurvePaths, ClosestPointsAreFoundAmongTheStoredOnesAndAlongThePath) {
  const Bytes path = Path().NewContour().Rectangle(0, 0, 100, 50).Bytes();
  const FixedXY corner = Point{103, 54}.Fixed(), above = Point{30, -20}.Fixed();
  int32_t contour = -1, index = -1;
  Fixed16 distance = -1, length = -1;
  EXPECT_EQ(Ask(kCurveFindClosestPoint, path.data(), &corner, &contour, &index, &distance), ResultOK);
  // Point 2 is {100, 50}, off by 3 and 4, hence 5. Unlike the length calls, this one counts the
  // empty contour 0.
  EXPECT_EQ(std::tuple(contour, index, distance), std::tuple(1, 2, ToFixed(5)));
  // Of two points as near, the first.
  const FixedXY between = Point{50, -10}.Fixed();
  EXPECT_EQ(Ask(kCurveFindClosestPoint, path.data(), &between, &contour, &index, &distance), ResultOK);
  EXPECT_EQ(std::tuple(contour, index), std::tuple(1, 0));
  EXPECT_EQ(Ask(kCurveFindClosestPoint, nullptr, &corner, &contour, &index, &distance), ResultOK);
  EXPECT_EQ(std::tuple(contour, index, distance), std::tuple(0, 0, 0));

  // The halving ends within 1/256 of the answer, at the start that its last step moved: 30 - 80 / 65536.
  Ask(kCurveLengthAtClosestPoint, path.data(), 0, ToFixed(100), &above, &length);
  // The range of 6553600 units is halved 15 times, down to 200. The answer, 1966080, lies between
  // 9830 and 9831 such steps, and the start is 9830 * 200 = 1966000.
  EXPECT_EQ(length, ToFixed(30) - 80);
  // Ends as near as each other move the start, here at once to the answer, which the end then closes on.
  const FixedXY midway = Point{50, -20}.Fixed();
  Ask(kCurveLengthAtClosestPoint, path.data(), 0, ToFixed(100), &midway, &length);
  EXPECT_EQ(length, ToFixed(50));
  Ask(kCurveLengthAtClosestPoint, path.data(), 1000, 1256, &above, &length);
  EXPECT_EQ(length, 1000);
  // A wider one is halved until it is not, here once: the start is the farther end, so it moves.
  Ask(kCurveLengthAtClosestPoint, path.data(), 1000, 1300, &above, &length);
  EXPECT_EQ(length, 1150);
  // Beyond its length the path rests at its end, which is the nearest point of its last side.
  Ask(kCurveLengthAtClosestPoint, path.data(), ToFixed(260), ToFixed(900), &above, &length);
  // The path is 300 long, and all lengths from there on are equally near. Such ties keep moving
  // the start, so only a lower bound is checked.
  EXPECT_GE(length, ToFixed(300));
}

TEST_F(CurvePaths, CrossingsAreTheFirstAlongThePath) {
  const Path arch = Path().To({0, 0}).Via({10, 20}).To({20, 0});  // y = 2x - x^2 / 10
  // The ends lie 64000 apart in x, more than a signed 16.16 value holds, so a 32-bit difference
  // would overflow. As x runs evenly, 16000 falls at t = 0.75, where y = -2000 + 12000 - 18000 =
  // -8000.
  const Path vast = Path().To({-32000, -32000}).Via({0, 32000}).To({32000, -32000});
  const struct {
    Path path;
    bool value_is_x;
    double value, crossing, tolerance;
  } kCases[] = {
      {Path().To({0, 0}).To({100, 50}), true, 50, 25, 0},
      {Path().To({0, 0}).To({100, 50}), false, 10, 20, 0},
      {Path().Polygon({{10, 0}, {0, 10}, {10, 20}}), true, 5, 15, 0},  // The first line runs backward.
      {Path().To({0, 0}).To({0.25, 30000}), true, 0.125, 15000, 0},
      {Path().Polygon({{5, 0}, {5, 10}, {0, 10}}), true, 5, 0, 0},   // An upright line answers its start.
      {Path().To({0, 0}).Via({10, 20}).To({20, 5}), true, 0, 0, 0},  // So does a curve that starts there.
      {arch, true, 5, 7.5, 0.001},
      {arch, false, 7.5, 5, 0.001},
      {arch, false, 10, 10, 0.001},
      {arch, false, 10.5, kNoCrossing / 65536.0, 0},
      {vast, true, 16000, -8000, 0.001},
      // A curve that ends there answers its end, though it passes there halfway, at (20, 10).
      {Path().To({0, 0}).Via({30, 20}).To({20, 0}), true, 20, 0, 0},
  };
  for (const auto& each : kCases) {
    Fixed16 crossing = 0;
    Ask(kCurveCrossingCoordinate, each.path.Bytes().data(), ToFixed(each.value), each.value_is_x, &crossing);
    // A tolerance of 0 demands the exact value. The subtraction gives the case's index only
    // because each is a reference into kCases.
    EXPECT_NEAR(crossing / 65536.0, each.crossing, each.tolerance) << &each - kCases;
  }
  EXPECT_EQ(Ask(kCurveCrossingCoordinate, arch.Bytes().data(), 0, true, nullptr), ErrBadParameter);
}

}  // namespace
}  // namespace ferrolink::curve
