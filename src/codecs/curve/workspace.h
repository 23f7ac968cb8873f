// The memory in which a path is stroked and scan-converted.
#pragma once

#include "codecs/curve/edges.h"
#include "codecs/curve/stroker.h"

namespace ferrolink::curve {

// The head of a fixed block. The capacity is a guess from the number of points, so a path may need more. A
// caller holds the address of the first block, which therefore stays and owns the larger one.
struct CurveWorkspace {
  size_t capacity;  // In entries; one entry has room for one edge.
  CurveWorkspace* larger;
};

// The stroker's sides share their room with the edges, which are built once the outline is whole.
struct Scratch {
  StrokeScratch stroke;
  std::span<CurveEdge> edges;
  CurveEdge** sorted;  // Both have room for a pointer to each edge.
  CurveEdge** active;
};

// Answers the workspace when it is large enough, else frees it and makes another; null when memory is short.
CurveWorkspace* CurveSizeWorkspace(CurveWorkspace* workspace, const uint8_t* path, int32_t fill_rule);
void CurveFreeWorkspace(CurveWorkspace* workspace);

// Doubles the room, and loses what it held. False when memory is short.
bool GrowWorkspace(CurveWorkspace& workspace);

Scratch ScratchOf(CurveWorkspace& workspace);

}  // namespace ferrolink::curve
