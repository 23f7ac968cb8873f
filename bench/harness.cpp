#include "bench/harness.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
  Function measured;
  Function yardstick;
};

std::map<std::string, Comparison>& Cases() {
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
  benchmark::ClearRegisteredBenchmarks();
  benchmark::RegisterBenchmark("round", function)->MinTime(kRoundSeconds);
  SilentReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.last.error_occurred) throw std::runtime_error(reporter.last.error_message);
  return reporter.last.GetAdjustedCPUTime();
}

// The two sides alternate, so that a busy spell falls on both.
double Ratio(const Comparison& comparison) {
  double measured = std::numeric_limits<double>::infinity();
  double yardstick = measured;
  for (int round = 0; round < kRounds; ++round) {
    measured = std::min(measured, Time(comparison.measured));
    yardstick = std::min(yardstick, Time(comparison.yardstick));
  }
  return measured / yardstick;
}

// Prints a row for each matching case. A missed target is marked; only a case that cannot run is a failure.
bool Report(const std::regex& filter) {
  bool all_ran = true;
  std::printf("%-40s %8s %8s\n", "case", "ratio", "target");
  for (const auto& [name, comparison] : Cases()) {
    if (!std::regex_search(name, filter)) continue;
    try {
      const double ratio = Ratio(comparison);
      std::printf("%-40s %8.2f %8.2f%s\n", name.c_str(), ratio, comparison.target,
                  ratio > comparison.target ? "  MISSED" : "");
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
  const std::vector<uint8_t> source(kBytes, 0x5A);
  std::vector<uint8_t> destination(kBytes);
  const uint8_t* from = source.data();
  uint8_t* to = destination.data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(from);
    benchmark::DoNotOptimize(to);
    std::memcpy(to, from, kBytes);
    benchmark::ClobberMemory();
  }
}

Case::Case(std::string name, double target, Function measured, Function yardstick) {
  Comparison comparison{target, std::move(measured), std::move(yardstick)};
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
