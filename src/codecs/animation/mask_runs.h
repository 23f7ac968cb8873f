// The drawing mask as runs, so that a masked routine writes stretches and tests no bits.
//
// An `RLEMaskRunList` is a sequence of u16: groups of equal rows, then `kMaskListEnd`. A group is its number
// of rows, the lengths of a row's runs (hidden, shown, hidden and so on; the first may be 0), then
// `kMaskListEnd`. The last run is a shown one that reaches one pixel past the width.
#pragma once

#include <algorithm>
#include <span>

#include "frame/records/graphics.h"
#include "frame/records/result_codes.h"

namespace ferrolink::animation {

using RLEMaskRunList = uint16_t**;
inline constexpr uint16_t kMaskListEnd = 0xFFFF;

// The list must not be locked. The mask's first row and column are the picture's.
ResultCode RLEBuildMaskRunList(const MaskBitmapRecord& mask, int depth, RLEMaskRunList list);

// Goes through a list downwards and from left to right. All that lies outside the mask is hidden.
class MaskRunCursor {
 public:
  explicit MaskRunCursor(std::span<const uint16_t> list) : groups_(list) {}

  void BeginRow(int row) {
    while (row >= group_end_) TakeGroup();
    runs_ = row_runs_;
    shown_from_ = shown_to_ = 0;
  }

  // Calls `paint(x, count)` for each shown stretch from `x` up to `end`.
  template <class Paint>
  void ForEachShown(int x, int end, Paint paint) {
    for (;; TakeRuns()) {
      const int from = std::max(x, shown_from_);
      const int to = std::min(end, shown_to_);
      if (from < to) paint(from, to - from);
      if (shown_to_ >= end || runs_.size() < 2) return;
    }
  }

 private:
  void TakeGroup() {
    if (groups_.empty() || groups_[0] == kMaskListEnd) {
      row_runs_ = {};
      group_end_ = INT32_MAX;
      return;
    }
    group_end_ += groups_[0];
    row_runs_ = {groups_.begin() + 1, std::ranges::find(groups_, kMaskListEnd)};
    groups_ = groups_.subspan(std::min(row_runs_.size() + 2, groups_.size()));
  }

  void TakeRuns() {
    shown_from_ = shown_to_ + runs_[0];
    shown_to_ = shown_from_ + runs_[1];
    runs_ = runs_.subspan(2);
    if (runs_.empty()) --shown_to_;  // The pixel past the width.
  }

  std::span<const uint16_t> groups_;  // Those after the current one.
  std::span<const uint16_t> row_runs_;
  std::span<const uint16_t> runs_;  // Those of the row that lie ahead.
  int group_end_ = 0;
  int shown_from_ = 0;
  int shown_to_ = 0;
};

}  // namespace ferrolink::animation
