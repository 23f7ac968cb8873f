// Turns a path into edges that run downward. Row r is sampled at y = r + 0.5.
//
// Edges are never cut to the clip, only started at its first row: cutting would round them anew, and a
// picture drawn in parts would not match itself.
#pragma once

#include <span>

#include "codecs/curve/arithmetic.h"

namespace ferrolink::curve {

// Right and bottom are outside.
struct PixelBox {
  int left, top, right, bottom;

  bool Empty() const { return right <= left || bottom <= top; }
};

// A mapped point, in the units of `Fixed16` but with far more range.
struct WidePoint {
  Wide64 x, y;
  bool operator==(const WidePoint&) const = default;
};

// A quadratic is walked in straight steps by forward differences; a line is one step. Every x is a half too
// large, so that its integer part is the nearest pixel boundary.
struct CurveEdge {
  Wide64 x, previous_x;  // At the current row and the one before.
  Fixed16 slope;
  int direction;  // 1 where the path runs downward, else -1.
  int first_row, step_end_row, end_row;
  int leftmost_pixel, rightmost_pixel;

  WidePoint step_end;
  FixedXY next_step, step_change;
};

// Moves on to the step that holds `row`, which lies from the current step's end to the edge's.
void StepEdgeTo(CurveEdge& edge, int row);

// `row` is the one after the current.
inline void AdvanceEdge(CurveEdge& edge, int row) {
  edge.previous_x = edge.x;
  if (row < edge.step_end_row) {
    edge.x += edge.slope;
  } else {
    StepEdgeTo(edge, row);
  }
}

struct EdgeList {
  std::span<CurveEdge> room;
  PixelBox area;  // Only edges that cover one of its rows are kept.
  size_t count = 0;
  bool overflowed = false;
};

// Leaves each edge at its first row within the area. Unless the path may lie partly outside it, every
// contour is taken as it is.
void CurveBuildEdges(EdgeList& list, const uint8_t* path, const Matrix3x3& matrix, bool may_lie_outside);

// Adds the area's two sides, the left one running upward.
void AddAreaSides(EdgeList& list);

// The points through the matrix, one after another into `mapped`.
void CurveMapPoints(const Matrix3x3& matrix, MatrixClass matrix_class, std::span<const FixedXY> points,
                    WidePoint* mapped);

// Sides included.
struct WideBox {
  Wide64 left, top, right, bottom;
};

// Where a point lies against a box, by rows of three from the top left: 0 above and left of it, 1 above,
// 2 above and right, 3 left, 4 inside, 5 right, 6 below and left, 7 below, 8 below and right.
int ClipOutcode(WidePoint point, const WideBox& box);

}  // namespace ferrolink::curve
