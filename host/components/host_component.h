// The host's own components are classes; an instance is an object. The entry function is made here:
//
//   class Blender : public HostComponent {
//    public:
//     static constexpr auto Methods() { return std::array{Method<&Blender::Draw>(BlenderCalls::kDraw)}; }
//     ...
//   };
//   const Component kBlender = RegisterHostComponent<Blender>("blit"_tag, "blnd"_tag, "Blender");
#pragma once

#include <algorithm>
#include <array>

#include "host/registry/registry.h"

namespace ferrolink::host {

inline constexpr uint32_t kHostComponentVersion = 0x00010000;

struct HostComponent {
  ComponentInstance self = nullptr;
  ComponentInstance target = nullptr;  // Where to send calls that a component in front may want to serve.

  // A component hides these with its own where it has more to do.
  ResultCode Open() { return ResultOK; }
  Slot Unserved(ComponentCallBlock&) { return ErrBadSelector; }
  bool Withholds(int16_t) const { return false; }  // Whether this instance lacks one of its class's methods.
};

struct MethodEntry {
  int16_t selector;
  Slot (*invoke)(void* object, const Slot* parameters);
};

namespace detail {

template <class Result, class Class, class... Parameters>
constexpr TypeList<Parameters...> ParametersOf(Result (Class::*)(Parameters...));
template <class Result, class Class, class... Parameters>
constexpr TypeList<Parameters...> ParametersOf(Result (Class::*)(Parameters...) const);

template <auto kMember, class Function, class Class, class... Parameters>
Slot InvokeMember(Function Class::*, TypeList<Parameters...>, void* object, const Slot* slots) {
  return InvokeWithSlots<Parameters...>(
      [object](Parameters... parameters) { return (static_cast<Class*>(object)->*kMember)(parameters...); },
      slots);
}

template <class Class>
Slot HostComponentEntry(ComponentCallBlock* call, void* storage) {
  static constexpr auto kMethods = Class::Methods();
  auto* object = static_cast<Class*>(storage);
  const auto find = [&object](int16_t selector) {
    const auto method = std::ranges::find(kMethods, selector, &MethodEntry::selector);
    return method != kMethods.end() && object->Withholds(selector) ? kMethods.end() : method;
  };

  if (const auto method = find(call->selector); method != kMethods.end()) {
    Slot slots[kMaxCallParameters];
    for (size_t i = 0; i < kMaxCallParameters; ++i) slots[i] = call->Parameter(i);
    return method->invoke(object, slots);
  }
  switch (call->selector) {
    case kOpen:
      object = new Class();
      object->self = object->target = FromSlot<ComponentInstance>(call->Parameter(0));
      SetInstanceStorage(object->self, object);
      return object->Open();
    case kClose: delete object; return ResultOK;
    case kVersion: return kHostComponentVersion;
    case kAssignTarget: object->target = FromSlot<ComponentInstance>(call->Parameter(0)); return ResultOK;
    case kSupportsSelector: {
      const auto asked = FromSlot<int16_t>(call->Parameter(0));
      return (asked >= kVersion && asked <= kOpen) || asked == kAssignTarget || find(asked) != kMethods.end();
    }
    default: return object->Unserved(*call);
  }
}

}  // namespace detail

// The member takes the call's parameters as far as it reads them.
template <auto kMember, class Result, class... Parameters>
constexpr MethodEntry Method(ComponentCall<Result(Parameters...)> call) {
  using Taken = decltype(detail::ParametersOf(kMember));
  static_assert(kIsPrefix<Taken, TypeList<Parameters...>>,
                "The member's parameters are not those of the call");
  return {call, [](void* object, const Slot* slots) {
            return detail::InvokeMember<kMember>(kMember, Taken{}, object, slots);
          }};
}

template <class Class>
Component RegisterHostComponent(FourCharTag type, FourCharTag subtype, const char* name) {
  return RegisterComponent({.description = {type, subtype, kKorvaneVendor},
                            .version = kHostComponentVersion,
                            .name = name,
                            .entry = detail::HostComponentEntry<Class>});
}

}  // namespace ferrolink::host
