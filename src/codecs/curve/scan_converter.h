// Walks the rows that a list of edges covers, and hands what lies inside to a span writer.
#pragma once

#include "codecs/curve/span_writers.h"

namespace ferrolink::curve {

struct ScanRules {
  bool by_winding;  // Else even-odd.
  bool inverse;     // The list then has the area's sides.
  bool anti_aliasing;
  bool odd_rows_only, even_rows_only;
};

// Fills `sorted` with the edges in the order in which the rows reach them.
std::span<CurveEdge*> CurveSortEdges(const EdgeList& list, CurveEdge** sorted);

// Paints nothing outside the area. `active` has room for a pointer to each edge.
void CurveScanConvert(std::span<CurveEdge*> sorted, CurveEdge** active, const PixelBox& area,
                      const ScanRules& rules, CurveSpanState& state);

}  // namespace ferrolink::curve
