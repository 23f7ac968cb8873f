// The sample buffers: two sets of three planes, which take turns as the frame and its reference.
#pragma once

#include <cstddef>

#include "codecs/video/indeo3/format.h"

namespace ferrolink::indeo3 {

// Row -1 is a border, from which the top cells are predicted.
struct Plane {
  uint8_t* samples;
  int width;
  int height;

  uint8_t* At(int x, int y) const { return samples + ptrdiff_t{y} * width + x; }
};

struct PlaneSet {
  Plane y, u, v;
  bool incomplete;  // Part of it could not be decoded for want of the tables.
};

struct PlaneSets {
  PlaneSet a, b;
};

// For a picture whose sides are above 0.
uint64_t PlaneSetsBytes(int width, int height);

// Lays the planes out in that much memory, and makes them black.
PlaneSets MakePlaneSets(uint8_t* memory, int width, int height);

}  // namespace ferrolink::indeo3
