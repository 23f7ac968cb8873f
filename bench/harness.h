// Benchmarks are ratios: a case's time over its yardstick's, both measured in the same run, so that a target
// means the same on any machine.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace ferrolink::bench {

// A Google Benchmark function. It is called many times, with the host started, and only its `for (auto _ :
// state)` loop is timed; keep a costly input in a static. `state.SkipWithError` fails the run.
using Function = std::function<void(benchmark::State&)>;

// The yardstick for pictures: memcpy of 640 x 480 x 4 bytes.
void OneCopy(benchmark::State& state);

// Registers a case, whose ratio should be at most `target`. At namespace scope:
//   const Case kNoise("animation/decode-noise-32", 2.5, DecodeNoise, OneCopy);
struct Case {
  Case(std::string name, double target, Function measured, Function yardstick);
};

}  // namespace ferrolink::bench
