// The three entries through which component libraries reach the host.
#include "host/services.h"

namespace ferrolink::host {
namespace {

// The function pointer is there only for its type, from which the compiler deduces the parameter
// types. It is passed as null and never called; `kService` is the function that runs.
template <auto kService, class Result, class... Parameters>
Slot Serve(Result (*)(Parameters...), const Slot* arguments) {
  return InvokeWithSlots<Parameters...>(kService, arguments);
}

}  // namespace

extern "C" Slot theCinevoxelDispatcher(uint32_t selector, const Slot* arguments) {
  switch (selector) {
// The included table expands to one case for each of its rows, so a new service needs a row there
// and no change here. Two rows with one selector would not compile.
#define FERROLINK_SERVICE(selector, Result, name, parameters) \
  case selector:                                              \
    return Serve<name>(static_cast<decltype(&name)>(nullptr), arguments);
#include "frame/service_table.h"
    default: return ErrNotImplemented;
  }
}

extern "C" Slot _CallComponent(ComponentInstance instance, ComponentCallBlock* call) {
  return InvokeComponent(instance, call);
}

extern "C" Slot _CallComponentFunctionWithStorage(void* storage, ComponentCallBlock* call,
                                                  ComponentHandler handler) {
  // Without parameter bytes the handler gets nine zeros and the call block's parameters are not
  // read. Both ways pass the same ten arguments, as one handler type serves every call.
  if (call->parameter_bytes == 0) return handler(storage, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  return handler(storage, call->Parameter(0), call->Parameter(1), call->Parameter(2), call->Parameter(3),
                 call->Parameter(4), call->Parameter(5), call->Parameter(6), call->Parameter(7),
                 call->Parameter(8));
}

}  // namespace ferrolink::host
