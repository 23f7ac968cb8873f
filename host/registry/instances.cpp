// Opening, calling and closing instances.
#include "host/memory/memory.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

// The last guard against data that make components call one another without end.
constexpr int kMaxCallDepth = 200;

int call_depth = 0;

}  // namespace

bool InComponentCall() { return call_depth > 0; }

CallResult InvokeComponent(ComponentInstance instance, ComponentCallBlock* call) {
  if (!instance) return static_cast<CallResult>(ErrNoComponent);
  // Close is always let through, or what is open at the limit would leak.
  if (call_depth >= kMaxCallDepth && call->selector != kClose)
    return static_cast<CallResult>(ErrCallsTooDeep);
  ++call_depth;
  const Slot result = instance->entry(call, instance->storage);
  --call_depth;
  return static_cast<CallResult>(result);
}

CallResult PassCallToDelegate(ComponentCallBlock* call, ComponentInstance delegate) {
  return InvokeComponent(delegate, call);
}

ResultCode OpenComponentChecked(Component component, ComponentInstance* instance) {
  *instance = nullptr;
  const Component target = ResolveAlias(component);
  Registration* registration = RegistrationOf(target);
  if (!registration) return ErrNoComponent;
  if (!registration->entry) return ErrComponentEntryMissing;
  if (!BeginAllocation()) return ErrOutOfMemory;

  const auto opened = new ComponentInstanceRecord{target, registration->entry, nullptr, component};
  ++registration->open_instances;
  if (const ResultCode error = Call(opened, kOpen, opened)) {
    ReleaseComponentInstance(opened);
    return error;
  }
  *instance = opened;
  return ResultOK;
}

ResultCode OpenFirstComponentChecked(FourCharTag type, FourCharTag subtype, ComponentInstance* instance) {
  return OpenComponentChecked(FindFirstComponent(type, subtype), instance);
}

ComponentInstance OpenFirstComponent(FourCharTag type, FourCharTag subtype) {
  ComponentInstance instance = nullptr;
  OpenFirstComponentChecked(type, subtype, &instance);
  return instance;
}

ResultCode ReleaseComponentInstance(ComponentInstance instance) {
  if (!instance) return ErrNoComponent;
  const ResultCode result = Call(instance, kClose, instance);
  --RegistrationOf(instance)->open_instances;
  delete instance;
  return result;
}

void* InstanceStorage(ComponentInstance instance) { return instance ? instance->storage : nullptr; }

void SetInstanceStorage(ComponentInstance instance, void* storage) {
  if (instance) instance->storage = storage;
}

}  // namespace ferrolink::host
