#pragma once

#include <cstdint>

namespace ferrolink::host {

// While one lives, the tick counts leave the clock and move only when they are told to.
class DrivenTicks {
 public:
  explicit DrivenTicks(uint32_t now = 1);
  DrivenTicks(const DrivenTicks&) = delete;
  DrivenTicks& operator=(const DrivenTicks&) = delete;
  ~DrivenTicks();

  uint32_t Now() const { return now_; }
  void Advance(uint32_t ticks) { now_ += ticks; }

 private:
  uint32_t now_;
  const DrivenTicks* outer_;
};

}  // namespace ferrolink::host
