/*
 * Makes the block in which a path is stroked and scan-converted, and divides it into arrays. The
 * caller sizes a workspace for the path, takes its Scratch, and grows the workspace when the guess
 * was too small. Both sizing and growing can free the block that a Scratch points into, so a new
 * one has to be taken after either.
 */
#include "codecs/curve/workspace.h"

#include "codecs/curve/path.h"
#include "frame/host_services.h"

namespace ferrolink::curve {
namespace {

constexpr size_t kHeadBytes = 32;
constexpr size_t kEntryBytes = 128;
// Keeps the byte count within INT32_MAX: at most 16777215 entries, so the product in NewWorkspace
// cannot overflow.
constexpr size_t kMaxEntries = (INT32_MAX - kHeadBytes) / kEntryBytes;
constexpr size_t kOutlinePointsPerEntry = 2;
constexpr size_t kOutlineBytesPerEntry = kOutlinePointsPerEntry * kPathPointBytes;

static_assert(sizeof(CurveWorkspace) <= kHeadBytes);
// The edges and their two pointer arrays follow the outline; the two sides take the same place
// while stroking. Each layout must fit on its own.
static_assert(kOutlineBytesPerEntry + sizeof(CurveEdge) + 2 * sizeof(CurveEdge*) <= kEntryBytes);
static_assert(kOutlineBytesPerEntry + 2 * kOutlinePointsPerEntry * sizeof(OutlinePoint) <= kEntryBytes);

// Small paths all get the same ample room, so that a stream of them allocates once.
uint64_t EntriesFor(const uint8_t* path, int32_t fill_rule) {
  constexpr uint64_t kSmallPathPoints = 80;
  uint64_t points = 0;
  for (const Contour contour : Contours(path)) points += contour.count;
  if (points <= kSmallPathPoints) points = 2 * kSmallPathPoints;
  // 80 points count as 160 and give 320 entries, or 1280 when framed; 81 points give 162.
  return points * (IsFramed(fill_rule) ? 8 : 2);
}

CurveWorkspace* NewWorkspace(uint64_t entries) {
  if (entries > kMaxEntries) return nullptr;
  const auto capacity = static_cast<size_t>(entries);
  void* block = NewFixedBlock(kHeadBytes + capacity * kEntryBytes);
  if (!block) block = NewSharedFixedBlock(kHeadBytes + capacity * kEntryBytes);
  auto* workspace = static_cast<CurveWorkspace*>(block);
  if (workspace) *workspace = {capacity, nullptr};
  return workspace;
}

CurveWorkspace& Largest(CurveWorkspace& workspace) {
  return workspace.larger ? *workspace.larger : workspace;
}

}  // namespace

CurveWorkspace* CurveSizeWorkspace(CurveWorkspace* workspace, const uint8_t* path, int32_t fill_rule) {
  const uint64_t entries = EntriesFor(path, fill_rule);
  if (workspace && Largest(*workspace).capacity >= entries) return workspace;
  // The old block is gone even if the new one cannot be had, so the caller must keep the answer,
  // null included.
  CurveFreeWorkspace(workspace);
  return NewWorkspace(entries);
}

void CurveFreeWorkspace(CurveWorkspace* workspace) {
  if (!workspace) return;
  FreeFixedBlock(workspace->larger);
  FreeFixedBlock(workspace);
}

bool GrowWorkspace(CurveWorkspace& workspace) {
  // Read before the block that holds it is freed.
  const size_t capacity = Largest(workspace).capacity;
  FreeFixedBlock(workspace.larger);
  workspace.larger = NewWorkspace(2 * capacity);
  return workspace.larger != nullptr;
}

Scratch ScratchOf(CurveWorkspace& workspace) {
  CurveWorkspace& block = Largest(workspace);
  const size_t capacity = block.capacity, side_points = capacity * kOutlinePointsPerEntry;
  const std::span outline(reinterpret_cast<uint8_t*>(&block) + kHeadBytes, capacity * kOutlineBytesPerEntry);
  auto* const sides = reinterpret_cast<OutlinePoint*>(outline.data() + outline.size());
  auto* const edges = reinterpret_cast<CurveEdge*>(outline.data() + outline.size());
  auto** const pointers = reinterpret_cast<CurveEdge**>(edges + capacity);
  return {.stroke = {outline, {sides, side_points}, {sides + side_points, side_points}},
          .edges = {edges, capacity},
          .sorted = pointers,
          .active = pointers + capacity};
}

}  // namespace ferrolink::curve
