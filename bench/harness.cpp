/*
 * Runs the registered cases and prints each one's ratio beside its target. Case constructors at
 * namespace scope fill the map behind Cases before main begins; main then lists the names, or
 * starts the host and has Report measure the cases that match a regular expression. WorstRatio
 * times both sides of each variant over several rounds and keeps the worst ratio of their best
 * times. The exit status tells whether the chosen cases ran, not whether they met their targets.
 */
#include "bench/harness.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <regex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/support/host.h"

namespace ferrolink::bench {
namespace {

// Other work on the machine only ever adds time, so the best of many short rounds is the truest figure.
constexpr int kRounds = 9;
constexpr double kRoundSeconds = 0.02;

struct Comparison {
  double target;
  std::vector<Variant> variants;
};

std::map<std::string, Comparison>& Cases() {
  // Local to the function, so that it exists whichever source file registers a case first. The map
  // also sorts the rows by name.
  static std::map<std::string, Comparison> cases;
  return cases;
}

struct SilentReporter : benchmark::BenchmarkReporter {
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override { last = runs.front(); }
  Run last;
};

// Processor time for one iteration.
double Time(const Function& function) {
  // Without this, the benchmarks of earlier rounds would run again with the new one.
  benchmark::ClearRegisteredBenchmarks();
  benchmark::RegisterBenchmark("round", function)->MinTime(kRoundSeconds);
  SilentReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // SkipWithError only marks the run. Throwing here lets Report print the message and go on to the
  // next case.
  if (reporter.last.error_occurred) throw std::runtime_error(reporter.last.error_message);
  return reporter.last.GetAdjustedCPUTime();
}

struct Worst {
  double ratio = 0;
  const Variant* variant = nullptr;
};

// The two sides alternate, and so do the variants, so that a busy spell falls on all of them rather than on
// the rounds of one.
Worst WorstRatio(const Comparison& comparison) {
  const size_t count = comparison.variants.size();
  std::vector<double> measured(count, std::numeric_limits<double>::infinity()), yardstick = measured;
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < count; ++i) {
      measured[i] = std::min(measured[i], Time(comparison.variants[i].measured));
      yardstick[i] = std::min(yardstick[i], Time(comparison.variants[i].yardstick));
    }
  }
  Worst worst;
  for (size_t i = 0; i < count; ++i) {
    // The two minima may come from different rounds. Best times of 3 and 2 give a ratio of 1.5.
    const double ratio = measured[i] / yardstick[i];
    // The null test takes the first variant whatever its ratio, so variant is set whenever there
    // is one to measure; Report dereferences it.
    if (!worst.variant || ratio > worst.ratio) worst = {ratio, &comparison.variants[i]};
  }
  return worst;
}

// Prints a row for each matching case. A missed target is marked; only a case that cannot run is a failure.
bool Report(const std::regex& filter) {
  bool all_ran = true;
  std::printf("%-40s %8s %8s\n", "case", "ratio", "target");
  for (const auto& [name, comparison] : Cases()) {
    if (!std::regex_search(name, filter)) continue;
    try {
      const auto [ratio, variant] = WorstRatio(comparison);
      std::printf("%-40s %8.2f %8.2f%s%s%s\n", name.c_str(), ratio, comparison.target,
                  ratio > comparison.target ? "  MISSED" : "",
                  variant->name.empty() ? "" : "  worst: ", variant->name.c_str());
    } catch (const std::exception& error) {
      std::printf("%-40s failed: %s\n", name.c_str(), error.what());
      all_ran = false;
    }
    std::fflush(stdout);
  }
  return all_ran;
}

}  // namespace

void OneCopy(benchmark::State& state) {
  constexpr size_t kBytes = 640 * 480 * 4;
  // Both blocks are written before the loop, so the cost of first touching their pages is not
  // timed.
  const std::vector<uint8_t> source(kBytes, 0x5A);
  std::vector<uint8_t> destination(kBytes);
  CopyEachIteration(state, source.data(), destination.data(), kBytes);
}

void CopyEachIteration(benchmark::State& state, const uint8_t* from, uint8_t* to, size_t bytes) {
  for (auto _ : state) {
    // These calls and the clobber below make the compiler assume that the bytes are read and
    // changed elsewhere, or it could drop the copy.
    benchmark::DoNotOptimize(from);
    benchmark::DoNotOptimize(to);
    std::memcpy(to, from, bytes);
    benchmark::ClobberMemory();
  }
}

Case::Case(std::string name, double target, Function measured, Function yardstick)
    : Case(std::move(name), target, {{"", std::move(measured), std::move(yardstick)}}) {}

Case::Case(std::string name, double target, std::vector<Variant> variants) {
  if (variants.empty()) throw std::logic_error(name + " has nothing to measure");
  Comparison comparison{target, std::move(variants)};
  // emplace copies the name, which leaves it intact for the message. For a case at namespace scope
  // this is thrown before main, where nothing catches it, and the program terminates.
  if (!Cases().emplace(name, std::move(comparison)).second) throw std::logic_error("two cases named " + name);
}

}  // namespace ferrolink::bench

int main(int argc, char** argv) {
  const std::string argument = argc > 1 ? argv[1] : "";
  if (argument == "--list") {
    for (const auto& entry : ferrolink::bench::Cases()) std::puts(entry.first.c_str());
    return 0;
  }
  ferrolink::test::StartHost();
  return ferrolink::bench::Report(std::regex(argument)) ? 0 : 1;
}
