// Makes the outline of a pen that is moved along a path, to be filled by the winding rule.
#pragma once

#include <span>

#include "frame/records/curves.h"

namespace ferrolink::curve {

struct OutlinePoint {
  FixedXY point;
  bool is_control;
};

struct StrokeScratch {
  std::span<uint8_t> outline;
  std::span<OutlinePoint> side_a, side_b;
};

// Strokes the record's path with its pen, joins and fill rule. The ends of an open contour are cut square.
// Answers the outline as a `CurvePath` in the scratch, or null when that is too small.
const uint8_t* CurveStrokePath(const CurveRenderRecord& record, const StrokeScratch& scratch);

}  // namespace ferrolink::curve
