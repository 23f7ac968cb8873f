#include "codecs/curve/renderer.h"

#include "codecs/curve/path.h"
#include "codecs/curve/scan_converter.h"
#include "codecs/curve/workspace.h"
#include "frame/host_services.h"

namespace ferrolink::curve {
namespace {

// Inside out for a path without points.
FixedBox CurvePathBounds(const uint8_t* path) {
  FixedBox bounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const Contour contour : Contours(path)) {
    ForEachSegment(contour, Closing::kClosed, [&](const Segment& segment) {
      const FixedBox box = QuadBounds(segment);
      bounds = {std::min(bounds.left, box.left), std::min(bounds.top, box.top),
                std::max(bounds.right, box.right), std::max(bounds.bottom, box.bottom)};
      return false;
    });
  }
  return bounds;
}

// The pixels of `limit` whose centres lie within the box; empty where the two do not meet.
PixelBox IntersectFixedRect(const PixelBox& limit, const FixedBox& box) {
  return {std::max(limit.left, RoundToPixel(box.left)), std::max(limit.top, RoundToPixel(box.top)),
          std::min(limit.right, RoundToPixel(box.right)), std::min(limit.bottom, RoundToPixel(box.bottom))};
}

// Whether the box lies within the pixels, sides included.
bool FixedRectContains(const PixelBox& pixels, const FixedBox& box) {
  const auto boundary = [](int pixel) { return Wide64{pixel} * kFixedOne; };
  return boundary(pixels.left) <= box.left && boundary(pixels.top) <= box.top &&
         box.right <= boundary(pixels.right) && box.bottom <= boundary(pixels.bottom);
}

// The same, but with the whole of the columns that the box's sides cross, which are partly inside it.
PixelBox ColumnsOf(const PixelBox& limit, const FixedBox& box) {
  PixelBox columns = IntersectFixedRect(limit, box);
  columns.left = std::max(limit.left, static_cast<int>(box.left >> kFixedBits));
  columns.right = std::min(limit.right, static_cast<int>((Wide64{box.right} + kFixedOne - 1) >> kFixedBits));
  return columns;
}

// A clip only ever narrows the destination rectangle.
PixelBox ClipOf(const CurveRenderRecord& record) {
  const Rect16& rect = *record.destination_rect;
  const PixelBox whole = {rect.left, rect.top, rect.right, rect.bottom};
  return record.clip ? IntersectFixedRect(whole, *record.clip) : whole;
}

// False when the scratch is too small; nothing has been drawn then.
bool Draw(const CurveRenderRecord& record, ByteSpan stops, const Scratch& scratch, CurveSpanState& state) {
  const bool framed = IsFramed(record.fill_rule);
  const uint8_t* path = framed ? CurveStrokePath(record, scratch.stroke) : record.path;
  if (!path) return false;
  const Matrix3x3& matrix = record.matrix ? *record.matrix : kIdentityMatrix;
  const PixelBox clip = ClipOf(record);
  const ScanRules rules = {
      .by_winding = framed || record.fill_rule == kFillWinding || record.fill_rule == kFillInverseWinding,
      .inverse = record.fill_rule == kFillInverseEvenOdd || record.fill_rule == kFillInverseWinding,
      .anti_aliasing = record.anti_aliasing && state.blends,
      .odd_rows_only = record.odd_rows_only != 0,
      .even_rows_only = record.even_rows_only != 0};

  FixedBox bounds = CurvePathBounds(path);
  if (bounds.left > bounds.right) return true;
  TransformFixedRectBy(&matrix, &bounds, nullptr);
  const PixelBox covered = IntersectFixedRect(clip, bounds);
  if (covered.Empty()) return true;

  // An inverse fill keeps to the path's box, and a gradient to the pixels that the box touches. Otherwise
  // a ramp may reach just beyond them.
  const PixelBox area = rules.inverse ? covered : !stops.empty() ? ColumnsOf(clip, bounds) : clip;
  EdgeList edges = {scratch.edges, area};
  if (rules.inverse) AddAreaSides(edges);
  CurveBuildEdges(edges, path, matrix, !FixedRectContains(area, bounds));
  if (edges.overflowed) return false;
  if (!stops.empty()) state.gradient = MakeGradient(record, stops, matrix, bounds);
  CurveScanConvert(CurveSortEdges(edges, scratch.sorted), scratch.active, edges.area, rules, state);
  return true;
}

}  // namespace

ResultCode CurveRenderPathRecord(const CurveRenderRecord& record, ByteSpan stops) {
  if (!record.path) return ResultOK;
  if (!record.workspace || !record.destination_rect || !record.base) return ErrBadParameter;
  CurveSpanState state;
  if (!CurveChooseSpanWriter(state, record, !stops.empty())) return ErrUnsupportedDestination;
  auto& workspace = *static_cast<CurveWorkspace*>(record.workspace);
  while (!Draw(record, stops, ScratchOf(workspace), state)) {
    if (!GrowWorkspace(workspace)) return ErrOutOfMemory;
  }
  return ResultOK;
}

ResultCode CurvePrepareWorkspace(void*, void** workspace, const uint8_t* path, int32_t fill_rule) {
  if (!workspace) return ErrBadParameter;
  *workspace = CurveSizeWorkspace(static_cast<CurveWorkspace*>(*workspace), path, fill_rule);
  return *workspace ? ResultOK : ErrOutOfMemory;
}

ResultCode CurveReleaseWorkspace(void*, void* workspace) {
  CurveFreeWorkspace(static_cast<CurveWorkspace*>(workspace));
  return ResultOK;
}

ResultCode CurveRenderPath(void*, CurveRenderRecord* record) {
  return record ? CurveRenderPathRecord(*record, StopsUpToEnd(record->stops)) : ErrBadParameter;
}

}  // namespace ferrolink::curve
