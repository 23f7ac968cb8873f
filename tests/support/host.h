// The host as tests, fuzz targets and benchmarks use it.
#pragma once

#include <functional>
#include <string>

#include "host/owners.h"
#include "host/registry/registry.h"

namespace ferrolink::test {

// Has the host load the library, once. Ends the program when it cannot.
void StartHost();

// Null when the component does not open.
host::UniqueInstance Open(FourCharTag type, FourCharTag subtype);

// Sends a selector without parameters and answers the result's 32 bits.
uint32_t Send(ComponentInstance instance, int16_t selector);

// Puts a test's entry in front of a component for as long as it lives. The entry passes the calls on to the
// component's own, which it finds in `original`.
class Interposed {
 public:
  Interposed(FourCharTag type, FourCharTag subtype, ComponentEntry entry, ComponentEntry& original);
  Interposed(const Interposed&) = delete;
  Interposed& operator=(const Interposed&) = delete;
  ~Interposed();

 private:
  host::Registration registration_;
  Component replacement_;
};

// Runs a job, which opens and closes what it uses, in the host's strict mode: first undisturbed, then with
// each allocation of the components failing in turn, always starting without their shared data. The job may
// fail only when an allocation did, and must leave no block or instance behind. Answers what went wrong, or
// nothing. A job should check its output whenever it answers success.
std::string CheckMemoryDiscipline(const std::function<ResultCode()>& job);

}  // namespace ferrolink::test
