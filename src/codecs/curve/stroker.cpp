// Each contour is offset to both sides. A line adds no points of its own, only the joins at its ends do; a
// quadratic is halved until it bends little, and adds its offset control point.
#include "codecs/curve/stroker.h"

#include <cstdlib>

#include "codecs/curve/path.h"
#include "frame/host_services.h"

namespace ferrolink::curve {
namespace {

// A piece of a quadratic that is this short is taken as two lines, however sharply it turns.
constexpr Wide64 kShortestCurve = kFixedOne / 16;
// With a sine up to this, two legs that oppose each other count as turning right back.
constexpr Fract30 kReversalSine = 0x8000;
// A corner whose tip lies within this share of the offset needs no join.
constexpr int kSmoothShare = 64;

// A line, or a side of a quadratic's control polygon.
struct Leg {
  Fract30 x = 0, y = 0;  // The unit direction.
  Wide64 length = 0;
  bool of_line = false;
};

// Short vectors are scaled up, so that their directions are as exact as those of long ones.
Leg LegBetween(FixedXY from, FixedXY to, bool of_line) {
  const Wide64 dx = Wide64{to.x} - from.x, dy = Wide64{to.y} - from.y;
  if (dx == 0 && dy == 0) return {};
  const int shift = kFractBits - static_cast<int>(std::bit_width<uint64_t>(std::abs(dx) | std::abs(dy)));
  const auto scale = [](Wide64 value, int bits) { return bits >= 0 ? value << bits : value >> -bits; };
  const Wide64 x = scale(dx, shift), y = scale(dy, shift), square = x * x + y * y;
  const Wide64 length = SquareRootOfWide(&square);
  return {DivideToFract(x, length), DivideToFract(y, length), scale(length, -shift), of_line};
}

// `across` is to the right of the leg, where y runs downward.
FixedXY Displaced(FixedXY point, const Leg& leg, Wide64 across, Wide64 along = 0) {
  return {Saturate(point.x + MultiplyFract(along, leg.x) - MultiplyFract(across, leg.y)),
          Saturate(point.y + MultiplyFract(along, leg.y) + MultiplyFract(across, leg.x))};
}

struct Corner {
  Corner(FixedXY at, const Leg& incoming, const Leg& outgoing)
      : point(at),
        in(incoming),
        out(outgoing),
        cosine(MultiplyFract(in.x, out.x) + MultiplyFract(in.y, out.y)),
        sine(static_cast<Fract30>(MultiplyFract(in.y, out.x) - MultiplyFract(in.x, out.y))) {}

  bool Reverses() const { return cosine <= -kFractOne || (cosine < 0 && std::abs(sine) <= kReversalSine); }

  // From the end of the offset leg to where the two offset legs meet; negative on the inside of the turn.
  Fixed16 TipDistance(Fixed16 offset) const {
    return Reverses() ? INT32_MAX : MultiplyDivide(offset, sine, cosine + kFractOne);
  }

  // The same for each half of the turn.
  Fixed16 HalfTipDistance(Fixed16 offset) const {
    if (Reverses()) return std::abs(offset);
    const Wide64 half_cosine = (cosine + kFractOne) / 2;
    const Wide64 square = half_cosine * half_cosine + MulFixedToWide(sine / 2, sine / 2);
    return MultiplyDivide(offset, sine / 2, half_cosine + SquareRootOfWide(&square));
  }

  FixedXY point;
  Leg in, out;
  Wide64 cosine;
  Fract30 sine;
};

struct Side {
  Fixed16 offset;
  std::span<OutlinePoint> room;
  size_t count = 0;  // Counts on beyond the room.

  bool Overflowed() const { return count > room.size(); }
  void Add(FixedXY point, bool is_control = false) {
    if (count < room.size()) room[count] = {point, is_control};
    ++count;
  }
};

struct Stroker {
  Side sides[2];
  bool round_joins;
  Fixed16 miter_limit;
  Closing closing;

  FixedXY position = {};
  Leg last_leg;  // Without length until the contour has a segment.
  Leg first_leg;
};

// A shallow arc does with the second of its two control points.
void AddArc(Side& side, const Corner& corner) {
  const Fixed16 offset = side.offset, reach = corner.HalfTipDistance(offset);
  const FixedXY start = Displaced(corner.point, corner.in, offset);
  const FixedXY first = Displaced(corner.point, corner.in, offset, reach);
  const FixedXY second = Displaced(corner.point, corner.out, offset, -Wide64{reach});
  const FixedXY middle = MidpointOf(start, second);
  const Wide64 tolerance = ShiftWideRounded(std::abs(offset), 3);
  side.Add(start);
  if (std::abs(Wide64{first.x} - middle.x) > tolerance || std::abs(Wide64{first.y} - middle.y) > tolerance) {
    side.Add(first, true);
  }
  side.Add(second, true);
  side.Add(Displaced(corner.point, corner.out, offset));
}

// On the inside, a tip that takes more than half of a leg may pass the leg's other tip and turn the outline
// inside out, and one beside a curve misses the curve. Going through the corner itself is always right.
void AddJoin(Side& side, const Corner& corner, bool round, Fixed16 miter_limit) {
  const Fixed16 offset = side.offset;
  const Wide64 tip = corner.TipDistance(offset);
  const bool smooth = std::abs(tip) <= std::abs(offset) / kSmoothShare;
  const bool tip_fits_inside = -2 * tip <= std::min(corner.in.length, corner.out.length) &&
                               (smooth || (corner.in.of_line && corner.out.of_line));
  if (tip <= 0 ? tip_fits_inside : smooth || (!round && tip <= miter_limit)) {
    return side.Add(Displaced(corner.point, corner.in, offset, tip));
  }
  if (tip > 0 && round) return AddArc(side, corner);
  const Wide64 cut = tip > 0 ? miter_limit : 0;
  side.Add(Displaced(corner.point, corner.in, offset, cut));
  if (tip < 0) side.Add(corner.point);
  side.Add(Displaced(corner.point, corner.out, offset, -cut));
}

void AddSquareEnd(Stroker& stroker, const Leg& leg) {
  for (Side& side : stroker.sides) side.Add(Displaced(stroker.position, leg, side.offset));
}

// Starts a leg from the current position. The first of a closed contour is joined at the very end.
void TurnTo(Stroker& stroker, const Leg& leg, bool round) {
  if (stroker.last_leg.length > 0) {
    const Corner corner(stroker.position, stroker.last_leg, leg);
    for (Side& side : stroker.sides) AddJoin(side, corner, round, stroker.miter_limit);
    return;
  }
  stroker.first_leg = leg;
  if (stroker.closing == Closing::kOpen) AddSquareEnd(stroker, leg);
}

// These answer whether there was any length to stroke.
bool StrokeLine(Stroker& stroker, FixedXY end, bool round) {
  const Leg leg = LegBetween(stroker.position, end, true);
  if (leg.length == 0) return false;
  TurnTo(stroker, leg, round);
  stroker.position = end;
  stroker.last_leg = leg;
  return true;
}

// Where the pen is wider than the bend, its inner side would run backward and wind a hole into the stroke.
// There the side follows the two legs instead, and loops around the wedge between their offsets to fill it.
void AddOffsetCurve(Side& side, const Corner& bend) {
  const Wide64 tip = bend.TipDistance(side.offset);
  if (-tip <= std::min(bend.in.length, bend.out.length)) {
    return side.Add(Displaced(bend.point, bend.in, side.offset, tip), true);
  }
  const FixedXY before = Displaced(bend.point, bend.in, side.offset);
  const FixedXY after = Displaced(bend.point, bend.out, side.offset);
  for (const FixedXY point : {before, bend.point, after, before, bend.point, after}) side.Add(point);
}

// Only the join at the curve's start is the caller's; those within it are round.
bool StrokeQuadratic(Stroker& stroker, const Quadratic& curve, bool round) {
  const Corner bend(curve.control, LegBetween(curve.start, curve.control, false),
                    LegBetween(curve.control, curve.end, false));
  const Wide64 length = bend.in.length + bend.out.length;
  if (bend.in.length == 0 || bend.out.length == 0 || length <= kShortestCurve) {
    const bool began = StrokeLine(stroker, curve.control, round);
    return StrokeLine(stroker, curve.end, round || began) || began;
  }

  // The control point lies half the second difference away from the middle of the chord.
  if (8 * LegBetween(curve.control, MidpointOf(curve.start, curve.end), false).length > length) {
    const auto [first, second] = curve.Halves();
    const bool began = StrokeQuadratic(stroker, first, round);
    return StrokeQuadratic(stroker, second, round || began) || began;
  }

  TurnTo(stroker, bend.in, round);
  for (Side& side : stroker.sides) AddOffsetCurve(side, bend);
  stroker.position = curve.end;
  stroker.last_leg = bend.out;
  return true;
}

// False when a side overflows.
bool CurveOffsetContour(Stroker& stroker, const Contour& contour) {
  auto& [a, b] = stroker.sides;
  a.count = b.count = 0;
  stroker.last_leg = {};
  const auto overflowed = [&stroker] {
    return stroker.sides[0].Overflowed() || stroker.sides[1].Overflowed();
  };
  ForEachSegment(contour, stroker.closing, [&](const Segment& segment) {
    stroker.position = segment.start;
    if (segment.is_line) {
      StrokeLine(stroker, segment.end, stroker.round_joins);
    } else {
      StrokeQuadratic(stroker, segment, stroker.round_joins);
    }
    return overflowed();
  });
  if (stroker.last_leg.length == 0) return true;
  if (stroker.closing == Closing::kClosed) {
    TurnTo(stroker, stroker.first_leg, stroker.round_joins);
  } else {
    AddSquareEnd(stroker, stroker.last_leg);
  }
  return !overflowed();
}

struct OutlineWriter {
  std::span<uint8_t> room;
  size_t used = kPathCountBytes;
  uint32_t contours = 0;

  // Makes one contour of two runs of points. False when it does not fit.
  bool Add(std::span<const OutlinePoint> first, std::span<const OutlinePoint> second = {}) {
    const size_t count = first.size() + second.size();
    if (ContourBytes(count) > room.size() - used) return false;
    uint8_t* const bits = &room[used] + kPathCountBytes;
    uint8_t* const points = bits + ControlBytes(count);
    StoreBig32(&room[used], static_cast<uint32_t>(count));
    std::fill(bits, points, 0);
    for (size_t i = 0; i < count; ++i) {
      const OutlinePoint& each = i < first.size() ? first[i] : second[i - first.size()];
      StorePoint(points + i * kPathPointBytes, each.point);
      SetBitAt(bits, i, each.is_control);
    }
    used += static_cast<size_t>(ContourBytes(count));
    ++contours;
    return true;
  }
};

}  // namespace

const uint8_t* CurveStrokePath(const CurveRenderRecord& record, const StrokeScratch& scratch) {
  const auto offset = static_cast<Fixed16>(std::abs(Wide64{record.pen_width} >> 1));
  Stroker stroker = {.sides = {{offset, scratch.side_a}, {-offset, scratch.side_b}},
                     .round_joins = (record.join_style & kJoinRound) != 0,
                     .miter_limit = Saturate(std::abs(MultiplyFixed(record.miter_limit, record.pen_width))),
                     .closing = record.fill_rule == kFrameClosed ? Closing::kClosed : Closing::kOpen};
  OutlineWriter outline = {scratch.outline};
  for (const Contour contour : Contours(record.path)) {
    if (!CurveOffsetContour(stroker, contour)) return nullptr;
    const auto a = scratch.side_a.first(stroker.sides[0].count),
               b = scratch.side_b.first(stroker.sides[1].count);
    if (a.empty()) continue;
    std::ranges::reverse(a);
    if (!(stroker.closing == Closing::kOpen ? outline.Add(a, b) : outline.Add(a) && outline.Add(b)))
      return nullptr;
  }
  StoreBig32(scratch.outline.data(), outline.contours);
  return scratch.outline.data();
}

}  // namespace ferrolink::curve
