// An input is the set-up below and then a stream, which is drawn, probed and taken apart by the path calls.
#include <cstdlib>

#include "frame/byte_reader.h"
#include "fuzz/harness.h"
#include "host/imaging/decompression.h"
#include "tests/support/bytes.h"
#include "tests/support/host.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink {
namespace {

using namespace CurvePathCalls;
using namespace drawing;
using test::Bytes;

// Feeds one vector stream to the curve codec in three ways. Draw renders it through a window and
// checks that no pixel outside changed, FuzzOne then probes a point, and TakeApart pulls out the
// first path to measure it, edit it and append it to the stream. One SetUp from the head of the
// input steers all three. SeedStreams builds well-formed streams that FuzzSeeds pairs with
// set-ups.
constexpr PixelFormat kFormats[] = {kFormatBGRA, kFormatARGB, kFormatL565, kFormatB555, kFormatIndexed8};
// The window must stay inside the bounds with room on every side, and must leave out the point 0,
// 0, because Draw looks for stray pixels in that margin and takes its blank colour there.
constexpr Rect16 kBounds = {-3, -5, 29, 35}, kWindow = {1, 2, 25, 31};

// Read from the input as raw memory and written by FuzzSeeds with bit_cast, so the layout of this
// struct is the input format, in the machine's own byte order.
struct SetUp {
  uint8_t format, piece_bytes, contour, index;
  Point16 probe;
  FixedXY point;
  Matrix3x3 matrix;
};

void Draw(const SetUp& set_up, ImageDescHandle description, ByteSpan stream) {
  const host::UniqueWorld world = host::World::Make(kFormats[set_up.format % std::size(kFormats)], kBounds);
  // Has to be taken before drawing, while the whole world still shows its initial colour.
  const host::Argb blank = world->View().At(0, 0);
  const host::Region window(kWindow);
  host::DecompressionSequence(description, *world,
                              {.matrix = set_up.matrix, .mask = window, .piece_bytes = set_up.piece_bytes})
      .Draw(stream);
  for (int y = kBounds.top; y < kBounds.bottom; ++y) {
    for (int x = kBounds.left; x < kBounds.right; ++x) {
      if (!window.Contains(x, y) && world->View().At(x, y) != blank) std::abort();
    }
  }
}

// The path must already have passed HoldsCurvePath. Apart from the sign of the length, results are
// not judged; the calls only have to survive any contour number, distance and point.
void Measure(ComponentInstance codec, const SetUp& set_up, const uint8_t* path) {
  const FixedXY given = set_up.point;
  Wide64 length = 0;
  FixedXY point = {}, tangent = {};
  int32_t contour = 0, index = 0;
  Fixed16 value = 0;
  host::Call(codec, kCurveContourLength, path, set_up.contour, &length);
  if (length < 0) std::abort();
  host::Call(codec, kCurvePointAtLength, path, set_up.contour, given.x, &point, &tangent);
  host::Call(codec, kCurveFindClosestPoint, path, &given, &contour, &index, &value);
  host::Call(codec, kCurveLengthAtClosestPoint, path, given.x, given.y, &point, &value);
  // Asks with the same coordinate along each of the two axes.
  for (const bool axis : {false, true})
    host::Call(codec, kCurveCrossingCoordinate, path, given.y, axis, &value);
}

void TakeApart(ComponentInstance codec, const SetUp& set_up, ByteSpan bytes) {
  const host::UniqueBlock<> stream = host::BlockOf(bytes);
  int32_t size = 0;
  uint8_t* data = nullptr;
  if (host::Call(codec, kCurveFindAtom, stream.get(), kPathAtom, &size, &data) != ResultOK || size < 0)
    return;
  // Works on a copy of exactly the atom's size, so that the stream stays unchanged until the
  // append at the end.
  const Bytes stored(data, data + size);
  if (HoldsCurvePath(stored.data(), stored.size())) Measure(codec, set_up, stored.data());

  // A path that failed the check above still goes on to the insertion, which has to refuse it or
  // leave a well-formed path.
  const host::UniqueBlock<> path = host::BlockOf(stored);
  if (host::Call(codec, kCurveInsertPathPoint, &set_up.point, path.get(), set_up.contour, set_up.index,
                 false))
    return;
  FixedXY point = {};
  // Passes no point, so this call may change the flag alone; the read that follows must still give
  // the inserted point. The address is fetched after the insertion, since a movable block can move
  // when it grows.
  host::Call(codec, kCurveWritePathPoint, *path, set_up.contour, set_up.index, nullptr, true);
  host::Call(codec, kCurveReadPathPoint, *path, set_up.contour, set_up.index, &point, nullptr);
  if (point != set_up.point || !HoldsCurvePath(*path, host::MovableBlockSize(path.get()))) std::abort();
  host::Call(codec, kCurveAppendPathAtom, path.get(), stream.get());
}

std::vector<VectorStream> SeedStreams() {
  const Path shape =
      Path().To({2, 3}).Via({40, -8}).Via({25, 30}).To({9, 22}).To({20, 1}).Circle({15, 15}, 6);
  const std::vector<Stop> stops = {{0, 0xFF102030}, {0.5, 0x80FFFFFF}, {1, 0xFFFF0000}};
  std::vector<VectorStream> streams;
  // Walks the rules by number, so the enumerators must stay consecutive. Odd rules get round joins
  // and a linear gradient, even ones mitred joins and a circular gradient.
  for (int rule = kFrameDefault; rule <= kFillInverseWinding; ++rule) {
    VectorStream stream = VectorStream().Words(kMinimumDepthAtom, {8}).Rule(static_cast<FillRule>(rule));
    stream.Pen(3, rule % 2 ? kJoinRound : kJoinMiter, 2)
        .AntiAliasing(rule != 3)
        .Color(0xFF4080C0)
        .Draw(shape);
    streams.push_back(rule % 2 ? stream.LinearGradient(50 * rule, stops).Draw(shape)
                               : stream.CircularGradient({12, 12}, 9, stops).Draw(shape));
  }
  // Every space that a colour converts to and from, so that each mode works in one of them.
  constexpr uint32_t kSpaces[] = {kSpaceRGB, kSpaceCMYK, kSpaceHSV, kSpaceHLS, kSpaceYxy,
                                  kSpaceXYZ, kSpaceLuv,  kSpaceLab, kSpaceYIQ, kSpaceGray};
  for (int mode = kCombineKeep; mode <= kCombineFade; ++mode) {
    const uint32_t space =
        kSpaces[mode % std::size(kSpaces)] | (mode > kCombineExclusion ? kSpaceHasAlpha : 0);
    TransferRecord record = UniformTransfer(static_cast<ComponentMode>(mode), space, 999);
    // Every third mode also gets one entry of a third in its source and result matrices, so the
    // matrices take part in the sums.
    if (mode % 3 == 2) record.source_matrix.at[1][0] = record.result_matrix.at[4][2] = kFixedOne / 3;
    // The rectangle goes down before the transfer is set. It ends at 16 while the triangle reaches
    // 24, so the mode meets both painted and blank pixels.
    VectorStream stream = VectorStream().Color(0x80C08040).Draw(Path().Rectangle(0, 0, 16, 16));
    streams.push_back(
        stream.Transfer(record).LinearGradient(30, stops).Draw(Path().Polygon({{9, 9}, {24, 12}, {12, 20}})));
  }
  return streams;
}

}  // namespace
}  // namespace ferrolink

void FuzzOne(std::span<const uint8_t> input) {
  using namespace ferrolink;
  ByteReader in(input);
  const auto set_up = in.Read<SetUp>();
  if (in.AtEnd()) return;
  const ByteSpan stream = in.Rest();
  const auto size = static_cast<int32_t>(stream.size());
  const host::UniqueDescription description = host::NewDescription(kCurveCodecType, 32, 32, 32);
  (*description)->data_size = size;
  Draw(set_up, description.get(), stream);

  const host::UniqueInstance codec = test::Open(kImageDecompressorType, kCurveCodecType);
  uint8_t hit = 0;
  host::Call(codec.get(), ImageCodecCalls::kProbePoint, description.get(), stream.data(), size, set_up.probe,
             &hit);
  TakeApart(codec.get(), set_up, stream);
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  using namespace ferrolink;
  // The first matrix turns and slightly shrinks. The second has terms in its third column, so its
  // divisor varies across the picture. The third scales by 0x900 = 2304 and shifts by -0x7000 =
  // -28672, which brings 28672 / 2304, about 12.4, to the origin and puts nearly everything else
  // far outside.
  constexpr Matrix3x3 kMatrices[] = {{0xE000, 0x6000, 0, -0x6000, 0xE000, 0, 0x80000, 0, kFractOne},
                                     {0x10000, 0, 0x400000, 0, 0x10000, -0x800000, 0, 0, kFractOne},
                                     {0x9000000, 0, 0, 0, 0x9000000, 0, -0x70000000, -0x70000000, kFractOne}};
  std::vector<Bytes> seeds;
  const auto add = [&](const VectorStream& stream, const Matrix3x3& matrix) {
    const auto number = static_cast<uint8_t>(seeds.size());
    // The running number varies the format and gives piece sizes of 0, 20 and 40 in turn. The
    // inserted point is 5, 9 in 16.16 fixed point.
    const SetUp set_up = {number, static_cast<uint8_t>(number % 3 * 20), 0, 1, {10, 10}, {0x50000, 0x90000},
                          matrix};
    seeds.push_back(test::ByteWriter()
                        .Add(std::bit_cast<std::array<uint8_t, sizeof set_up>>(set_up))
                        .Add(stream.Bytes()));
  };
  // Under the other matrices a stream may draw little or nothing, so each is drawn plainly as well.
  size_t turn = 0;
  for (const VectorStream& stream : SeedStreams()) {
    add(stream, kIdentityMatrix);
    // Takes the matrices in rotation, one for each stream, instead of multiplying the seeds by
    // three.
    add(stream, kMatrices[turn++ % std::size(kMatrices)]);
  }
  return seeds;
}
