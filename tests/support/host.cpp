/*
 * Loads the component library, opens and calls components, and checks how a job behaves when
 * memory runs out. The check repeats the job under a strict memory that fails one allocation after
 * another, and compares blocks, instances and the zone with what sound runs left. Before each such
 * run the components' shared data is set aside, and afterwards it is put back. StartHost has to
 * come first, as the rest works on registered components.
 */
#include "tests/support/host.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "host/loader/loader.h"
#include "host/memory/memory.h"
#include "host/registry/registry.h"

namespace ferrolink::test {
namespace {

// While it lives, memory is strict and every component starts without the data that its instances share.
class ColdStart {
 public:
  ColdStart() {
    for (const Component component : host::FindComponents({})) {
      shared_[component] = std::exchange(host::RegistrationOf(component)->global_value, nullptr);
    }
  }
  ColdStart(const ColdStart&) = delete;
  ColdStart& operator=(const ColdStart&) = delete;
  ~ColdStart() {
    // Blocks that the run made as shared data go first; then the values from before replace the
    // pointers to them.
    memory.FreeBlocksLeft();
    for (const auto& [component, value] : shared_) host::SetComponentGlobalValue(component, value);
  }

  host::StrictMemory memory;

 private:
  std::map<Component, void*> shared_;
};

}  // namespace

void StartHost() {
  static bool started = false;
  std::string problem;
  // Later calls return at once. A load that fails never returns to the caller.
  if (std::exchange(started, true) || host::LoadComponentFile(host::DefaultLibraryPath(), problem)) return;
  std::fprintf(stderr, "%s: %s\n", host::DefaultLibraryPath().string().c_str(), problem.c_str());
  std::exit(EXIT_FAILURE);
}

host::UniqueInstance Open(FourCharTag type, FourCharTag subtype) {
  return host::UniqueInstance(host::OpenFirstComponent(type, subtype));
}

uint32_t Send(ComponentInstance instance, int16_t selector) {
  return host::Call(instance, ComponentCall<uint32_t()>{selector});
}

std::string CheckMemoryDiscipline(const std::function<ResultCode()>& job) {
  // This run also makes what the host itself keeps for good.
  if (const ResultCode error = job()) return "the job fails with " + std::to_string(error);
  const int instances = host::CountAllOpenInstances();
  const MemoryZone zone = host::CurrentMemoryZone();

  int shared_blocks = 0;  // What rightly stays after one sound run.
  {
    const ColdStart cold;
    if (const ResultCode error = job()) return "in strict mode the job fails with " + std::to_string(error);
    shared_blocks = cold.memory.BlocksLeft();
  }
  // Round n fails the nth allocation, and the first round in which none fails is the last: a job
  // with 5 allocations takes 6 rounds.
  for (int n = 1;; ++n) {
    ColdStart cold;
    cold.memory.FailAllocation(n);
    // The result is ignored, since the job may fail here.
    job();
    // Asked before the sound run below, so that the answer is about the disturbed one.
    const bool failed = cold.memory.AllocationFailed();
    const std::string when = failed ? "with allocation " + std::to_string(n) + " failing, " : "";

    // A sound run after it completes the shared data, so that any block beyond them is a leak.
    cold.memory.FailAllocation(0);
    if (const ResultCode error = job()) return when + "the next run fails with " + std::to_string(error);
    if (cold.memory.BlocksLeft() > shared_blocks) return when + "blocks are left allocated";
    if (cold.memory.BadBlockUses() > 0) return when + "a block is used that is none";
    if (host::CountAllOpenInstances() != instances) return when + "instances are left open";
    if (host::CurrentMemoryZone() != zone) return when + "another zone is left selected";
    if (!failed) return {};
  }
}

Interposed::Interposed(FourCharTag type, FourCharTag subtype, ComponentEntry entry,
                       ComponentEntry& original) {
  // A matching component must be registered already. Its registration is copied before the
  // withdrawal, because the destructor registers it again, and `original` is set before the new
  // entry can receive a call that it has to pass on.
  const Component registered = host::FindFirstComponent(type, subtype);
  registration_ = *host::RegistrationOf(registered);
  original = registration_.entry;
  host::Registration interposed = registration_;
  interposed.entry = entry;
  host::WithdrawComponent(registered);
  replacement_ = host::RegisterComponent(interposed);
}

Interposed::~Interposed() {
  host::WithdrawComponent(replacement_);
  host::RegisterComponent(registration_);
}

}  // namespace ferrolink::test
