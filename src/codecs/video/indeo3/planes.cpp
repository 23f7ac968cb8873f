/*
 * Measures and lays out one block of memory for both plane sets, each plane being a border row
 * followed directly by its samples. Both public functions use the same rounding helpers, so the
 * size asked for is just what the layout uses up. Nothing here allocates or frees.
 */
#include "codecs/video/indeo3/planes.h"

#include <cstring>

namespace ferrolink::indeo3 {
namespace {

constexpr int LumaSide(int pixels) { return (pixels + kCellUnit - 1) / kCellUnit * kCellUnit; }
// Rounded twice, since a quarter of a luma side need not be a multiple of 4: 170 pixels give 172
// luma samples, then 43, then 44.
constexpr int ChromaSide(int pixels) { return LumaSide(LumaSide(pixels) / kChromaStep); }
constexpr size_t PlaneBytes(int width, int height) { return size_t{1} * width * (height + 1); }

Plane TakePlane(uint8_t*& memory, int width, int height, uint8_t sample) {
  // Starts one row into the memory, so that row -1 is the border.
  const Plane plane = {memory + width, width, height};
  std::memset(memory, sample, PlaneBytes(width, height));
  memory += PlaneBytes(width, height);
  return plane;
}

PlaneSet TakeSet(uint8_t*& memory, int width, int height) {
  // Initialisers in braces run from left to right, so each call takes the memory after the one
  // before. `incomplete` is not named and so starts false.
  return {TakePlane(memory, LumaSide(width), LumaSide(height), 0),
          TakePlane(memory, ChromaSide(width), ChromaSide(height), kMiddleSample),
          TakePlane(memory, ChromaSide(width), ChromaSide(height), kMiddleSample)};
}

}  // namespace

uint64_t PlaneSetsBytes(int width, int height) {
  const uint64_t luma = PlaneBytes(LumaSide(width), LumaSide(height));
  return 2 * (luma + 2 * PlaneBytes(ChromaSide(width), ChromaSide(height)));
}

PlaneSets MakePlaneSets(uint8_t* memory, int width, int height) {
  return {TakeSet(memory, width, height), TakeSet(memory, width, height)};
}

}  // namespace ferrolink::indeo3
