// Opening, calling and closing instances.
#include <unordered_set>

#include "host/memory/memory.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

// The last guard against data that make components call one another without end.
constexpr int kMaxCallDepth = 200;

int call_depth = 0;

// An instance stays here from its Open to the end of its Close, so that a closed or made-up one is answered
// as no component instead of being followed.
std::unordered_set<ComponentInstance>& OpenInstances() {
  static auto& instances = *new std::unordered_set<ComponentInstance>;  // Outlives every instance.
  return instances;
}

}  // namespace

bool InComponentCall() { return call_depth > 0; }

bool IsOpenInstance(ComponentInstance instance) { return instance && OpenInstances().contains(instance); }

CallResult InvokeComponent(ComponentInstance instance, ComponentCallBlock* call) {
  if (!IsOpenInstance(instance) || !call) return static_cast<CallResult>(ErrNoComponent);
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
  if (!instance) return ErrBadParameter;
  *instance = nullptr;
  const Component target = ResolveAlias(component);
  Registration* registration = RegistrationOf(target);
  if (!registration) return ErrNoComponent;
  if (!registration->entry) return ErrComponentEntryMissing;
  if (!BeginAllocation()) return ErrOutOfMemory;

  const auto opened = new ComponentInstanceRecord{target, registration->entry, nullptr, component};
  ++registration->open_instances;
  OpenInstances().insert(opened);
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
  if (!IsOpenInstance(instance)) return ErrNoComponent;
  const ResultCode result = Call(instance, kClose, instance);
  if (Registration* registration = RegistrationOf(instance)) --registration->open_instances;
  OpenInstances().erase(instance);
  delete instance;
  return result;
}

void* InstanceStorage(ComponentInstance instance) {
  return IsOpenInstance(instance) ? instance->storage : nullptr;
}

void SetInstanceStorage(ComponentInstance instance, void* storage) {
  if (IsOpenInstance(instance)) instance->storage = storage;
}

}  // namespace ferrolink::host
