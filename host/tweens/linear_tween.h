// The tweens that need no component: a straight run between two values of a plain type.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "host/services.h"

namespace ferrolink::host {

// How far a tween has come: `elapsed` of `duration`, where 0 <= elapsed <= duration and 0 < duration.
struct TweenProgress {
  TimeValue elapsed;
  TimeValue duration;
};

class LinearTween {
 public:
  static bool Serves(uint32_t kind);

  // Nothing when the data are too short for a start and an end value.
  static std::optional<LinearTween> Read(TweenValueType type, std::span<const uint8_t> data);

  // In native order, each number rounded to nearest.
  std::vector<uint8_t> ValueAt(TweenProgress progress) const;

 private:
  LinearTween(TweenValueType type, std::span<const uint8_t> ends)
      : type_(type), ends_(ends.begin(), ends.end()) {}

  TweenValueType type_;
  std::vector<uint8_t> ends_;  // As stored.
};

}  // namespace ferrolink::host
