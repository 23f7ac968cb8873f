#include "codecs/curve/scan_converter.h"

#include <cstdlib>
#include <tuple>
#include <utility>

namespace ferrolink::curve {
namespace {

// Beyond so many moves for each edge of a row, inserting them one by one is the slower way to sort.
constexpr size_t kMaxMovesPerEdge = 8;

// A gap this narrow is closed. The two ramps that would meet in it leave far more of the pixel uncovered.
constexpr Fixed16 kHairline = kFixedOne / 8;

// The first pixel whose centre lies beyond the edge.
constexpr int PixelOf(const CurveEdge& edge) { return static_cast<int>(edge.x >> kFixedBits); }

// The pixel that the edge crosses at the row's sample, and how far into it the crossing lies. An edge's x
// is a half too large, which this takes off again.
constexpr int CrossedPixel(const CurveEdge& edge) {
  return static_cast<int>((edge.x - kFixedHalf) >> kFixedBits);
}
constexpr Fixed16 CrossedFraction(const CurveEdge& edge) {
  return static_cast<Fixed16>((edge.x - kFixedHalf) & (kFixedOne - 1));
}

// Answers how far back the edge went.
size_t CurveInsertActiveEdge(CurveEdge** active, size_t index) {
  CurveEdge* const edge = active[index];
  size_t place = index;
  for (; place > 0 && active[place - 1]->x > edge->x; --place) active[place] = active[place - 1];
  active[place] = edge;
  return index - place;
}

void SortByX(CurveEdge** active, size_t count) {
  size_t moves = 0;
  for (size_t i = 1; i < count; ++i) {
    if (active[i - 1]->x <= active[i]->x) [[likely]]
      continue;
    moves += CurveInsertActiveEdge(active, i);
    if (moves <= count * kMaxMovesPerEdge) continue;
    return std::sort(active, active + count,
                     [](const CurveEdge* a, const CurveEdge* b) { return a->x < b->x; });
  }
}

// The pixels that an edge passes between a row's sample and the row's top or bottom.
int RampOf(const CurveEdge& edge) {
  return RoundToPixel(std::min(std::abs(edge.x - edge.previous_x), std::abs(Wide64{edge.slope}) / 2));
}

// A long ramp stands for a shallow edge, which covers at least half of the pixel where it is sampled.
constexpr Fixed16 RaisedCoverage(Fixed16 coverage, int ramp) {
  return ramp > 1 && coverage < kFixedHalf ? coverage + kFixedHalf : coverage;
}

// The inside between two edges, and the pixels on either side that no other span takes.
struct Stretch {
  const CurveEdge* from = nullptr;
  const CurveEdge* to = nullptr;
  int free_left = 0, free_right = 0;
};

// The partly covered pixel at each end is the one that the edge crosses, with the share of it that lies
// inside. A ramp ends where its edge does, or it would leave a streak beyond the corner.
void AddRamps(Span& span, const Stretch& stretch, const PixelBox& area) {
  const CurveEdge &from = *stretch.from, &to = *stretch.to;
  const int width = PixelOf(to) - PixelOf(from);
  if (const int left = CrossedPixel(from); left >= area.left) {
    const int limit = std::max({area.left, stretch.free_left, from.leftmost_pixel});
    span.left = left;
    span.left_ramp = std::max(0, std::min({RampOf(from), width, left - limit}));
    span.left_coverage = RaisedCoverage(kFixedOne - CrossedFraction(from), span.left_ramp);
  }
  if (const int right = CrossedPixel(to); right < area.right) {
    const int limit = std::min({area.right, stretch.free_right, to.rightmost_pixel + 1});
    span.right = right;
    span.right_ramp = std::max(1, std::min({RampOf(to) + 1, width, limit - right}));
    span.right_coverage = RaisedCoverage(CrossedFraction(to), span.right_ramp);
  }
}

void PaintRow(std::span<CurveEdge*> active, int row, const PixelBox& area, const ScanRules& rules,
              CurveSpanState& state) {
  const auto paint = [&](const Stretch& stretch) {
    Span span = {row, std::max(PixelOf(*stretch.from), area.left),
                 std::min(PixelOf(*stretch.to), area.right)};
    if (span.left >= span.right) return;
    if (rules.anti_aliasing) AddRamps(span, stretch, area);
    state.write(state, span);
  };

  // An inverse fill starts as if within the path, until the area's left side takes it out.
  const int mask = rules.by_winding ? -1 : 1;
  int winding = rules.inverse;
  const CurveEdge* opening = nullptr;
  Stretch waiting;  // Until it is known where the next begins.
  for (const CurveEdge* edge : active) {
    winding += edge->direction;
    if (((winding & mask) != 0) != rules.inverse) {
      if (!opening) opening = edge;
      continue;
    }
    const CurveEdge* from = std::exchange(opening, nullptr);
    if (!from) continue;
    if (rules.anti_aliasing && waiting.to && from->x - waiting.to->x <= kHairline) {
      waiting.to = edge;
      continue;
    }
    if (PixelOf(*from) == PixelOf(*edge)) continue;
    waiting.free_right = PixelOf(*from);
    if (waiting.to) paint(waiting);
    waiting = {from, edge, waiting.to ? PixelOf(*waiting.to) : area.left, area.right};
  }
  if (waiting.to) paint(waiting);
}

// Answers how many go on to that row.
size_t AdvanceEdges(CurveEdge** active, size_t count, int row) {
  size_t kept = 0;
  for (CurveEdge* edge : std::span(active, count)) {
    if (row == edge->end_row) continue;
    AdvanceEdge(*edge, row);
    active[kept++] = edge;
  }
  return kept;
}

}  // namespace

std::span<CurveEdge*> CurveSortEdges(const EdgeList& list, CurveEdge** sorted) {
  for (size_t i = 0; i < list.count; ++i) sorted[i] = &list.room[i];
  std::sort(sorted, sorted + list.count, [](const CurveEdge* a, const CurveEdge* b) {
    return std::tie(a->first_row, a->x, a) < std::tie(b->first_row, b->x, b);
  });
  return {sorted, list.count};
}

void CurveScanConvert(std::span<CurveEdge*> sorted, CurveEdge** active, const PixelBox& area,
                      const ScanRules& rules, CurveSpanState& state) {
  size_t next = 0, count = 0;
  for (int row = area.top; row < area.bottom && (count > 0 || next < sorted.size());) {
    if (count == 0) row = sorted[next]->first_row;
    while (next < sorted.size() && sorted[next]->first_row == row) active[count++] = sorted[next++];
    SortByX(active, count);
    if (!(row & 1 ? rules.even_rows_only : rules.odd_rows_only)) {
      PaintRow({active, count}, row, area, rules, state);
    }
    count = AdvanceEdges(active, count, ++row);
  }
}

}  // namespace ferrolink::curve
