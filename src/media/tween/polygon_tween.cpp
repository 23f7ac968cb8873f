// The polygon tween: the matrix that maps a figure of four corners onto one whose corners are on the move.
#include <algorithm>
#include <array>

#include "media/tween/arithmetic.h"
#include "media/tween/tweener.h"

namespace ferrolink::tween {
namespace {

constexpr size_t kCorners = 4;
constexpr size_t kStoredFigureBytes = sizeof(uint32_t) + kCorners * sizeof(FixedXY);

using Figure = std::array<FixedXY, kCorners>;

// Stands in for a figure that has shrunk to a point.
constexpr Figure kSmallestSquare = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

struct PolygonTweenGlobals {
  Figure source, start, end;
  Matrix3x3 result;  // Stays as it is while the corners lie so that no matrix maps to them.
};

Figure ReadFigure(ByteReader& in) {
  in.Skip(sizeof(uint32_t));
  Figure figure;
  for (FixedXY& corner : figure)
    corner = {static_cast<Fixed16>(in.Big32()), static_cast<Fixed16>(in.Big32())};
  return figure;
}

ResultCode Initialize(PolygonTweenGlobals& globals, Atom, Atom data) {
  uint8_t stored[3 * kStoredFigureBytes];
  if (const ResultCode error = data.Read(stored, sizeof stored)) return error;
  ByteReader in(stored);
  for (Figure* figure : {&globals.source, &globals.start, &globals.end}) *figure = ReadFigure(in);
  return ResultOK;
}

ResultCode ComputeTweenValue(PolygonTweenGlobals& globals, TweenRecord& record) {
  Figure figure;
  std::ranges::transform(globals.start, globals.end, figure.begin(), [&](FixedXY start, FixedXY end) {
    return FixedXY{Between(start.x, end.x, record.position), Between(start.y, end.y, record.position)};
  });
  if (std::ranges::count(figure, figure[0]) == kCorners) figure = kSmallestSquare;
  SolveQuadMappingMatrix(globals.source.data(), figure.data(), &globals.result);
  record.Send(&globals.result, sizeof globals.result);
  return ResultOK;
}

void Reset(PolygonTweenGlobals& globals) { globals.result = kIdentityMatrix; }

}  // namespace

FERROLINK_EXPORT Slot PolygonTweenComponentDispatch(ComponentCallBlock* call, void* storage) {
  return DispatchTweener<PolygonTweenGlobals>(call, storage);
}

}  // namespace ferrolink::tween
