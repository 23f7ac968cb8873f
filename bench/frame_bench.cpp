/*
 * Compares a kVersion call made through host::Call with an indirect call of an empty function, the
 * target being fifteen times the latter.
 */
#include "bench/harness.h"
#include "tests/support/host.h"

namespace ferrolink::bench {
namespace {

[[gnu::noinline]] void Empty() { asm volatile(""); }

void IndirectCall(benchmark::State& state) {
  // Being volatile, the pointer is loaded anew each time, so the compiler cannot turn this into a
  // direct call.
  void (*volatile function)() = Empty;
  for (auto _ : state) function();
}

void VersionCall(benchmark::State& state) {
  const host::UniqueInstance instance = test::Open("dtcp"_tag, "mrql"_tag);
  if (!instance) return state.SkipWithError("the component does not open");
  for (auto _ : state) benchmark::DoNotOptimize(host::Call(instance.get(), kVersion));
}

const Case kCall("frame/call", 15, VersionCall, IndirectCall);

}  // namespace
}  // namespace ferrolink::bench
