// Benchmarks are ratios: a case's time over its yardstick's, both measured in the same run, so that a target
// means the same on any machine.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include <functional>
#include <string>
#include <vector>

namespace ferrolink::bench {

// A Google Benchmark function. It is called many times, with the host started, and only its `for (auto _ :
// state)` loop is timed; keep a costly input in a static. `state.SkipWithError` fails the run.
using Function = std::function<void(benchmark::State&)>;

// The yardstick for pictures: memcpy of 640 x 480 x 4 bytes.
void OneCopy(benchmark::State& state);
// Its loop, for blocks that a yardstick placed itself.
void CopyEachIteration(benchmark::State& state, const uint8_t* from, uint8_t* to, size_t bytes);

// One way of setting a case up, such as a placement of its pictures in memory, with a yardstick set up alike.
struct Variant {
  std::string name;
  Function measured;
  Function yardstick;
};

// Registers a case, whose ratio should be at most `target`. At namespace scope:
//   const Case kNoise("animation/decode-noise-32", 2.5, DecodeNoise, OneCopy);
// A case of several variants measures each against its own yardstick, and its ratio is the worst of them.
struct Case {
  Case(std::string name, double target, Function measured, Function yardstick);
  Case(std::string name, double target, std::vector<Variant> variants);
};

}  // namespace ferrolink::bench
