#include "host/system/ticks.h"

#include <chrono>

#include "host/services.h"

namespace ferrolink::host {
namespace {

using Clock = std::chrono::steady_clock;
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 60>>;

const DrivenTicks* driver = nullptr;

}  // namespace

DrivenTicks::DrivenTicks(uint32_t now) : now_(now), outer_(std::exchange(driver, this)) {}
DrivenTicks::~DrivenTicks() { driver = outer_; }

// From 1, because components keep 0 for "never".
uint32_t CurrentTickCount() {
  if (driver) return driver->Now();
  static const Clock::time_point start = Clock::now();
  return static_cast<uint32_t>(1 + std::chrono::floor<Ticks>(Clock::now() - start).count());
}

uint32_t EventTickCount() { return CurrentTickCount(); }

}  // namespace ferrolink::host
