// Tweens for tests: the host's builder, and ways to see what a tween gives.
#pragma once

#include "host/tweens/builder.h"
#include "tests/support/atoms.h"

namespace ferrolink::test {

// The bytes of some numbers or records in native order, as tweens send them.
template <class... Values>
Bytes Native(const Values&... values) {
  ByteWriter bytes;
  (bytes.Add({reinterpret_cast<const uint8_t*>(&values), sizeof values}), ...);
  return bytes;
}

// A runner for one tween, whose container is gone by the time it runs.
class RunningTween {
 public:
  static constexpr TimeValue kDuration = 100;

  explicit RunningTween(const StoredAtom& tween, TimeValue duration = kDuration);

  // Of the latest step: making the runner, or running it.
  ResultCode Status() const { return status_; }

  // Empty when the tween sends nothing.
  Bytes At(TimeValue time);

  // Zeros unless the tween sends a value of that size.
  template <class Value>
  Value At(TimeValue time) {
    const Bytes bytes = At(time);
    return bytes.size() == sizeof(Value) ? LoadNative<Value>(bytes.data()) : Value{};
  }

 private:
  host::UniqueTweenRunner runner_;
  ResultCode status_;
};

}  // namespace ferrolink::test
