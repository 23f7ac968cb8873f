// The library's entry points to the host's services, each called like a function.
#pragma once

#include "frame/host_binding.h"
#include "frame/records/service_types.h"

namespace ferrolink {

template <uint32_t kSelector, class Signature>
struct HostService;

// Without a host, a status is `ErrHostLibraryMissing` and any other answer is 0.
template <uint32_t kSelector, class Result, class... Parameters>
struct HostService<kSelector, Result(Parameters...)> {
  Result operator()(Parameters... parameters) const {
    const Slot arguments[] = {ToSlot(parameters)..., 0};
    constexpr bool kAnswersStatus = std::is_same_v<Result, ResultCode> || std::is_same_v<Result, CallResult>;
    [[maybe_unused]] const Slot answer =
        CallHostDispatcher(kSelector, arguments, kAnswersStatus ? ErrHostLibraryMissing : ResultOK);
    if constexpr (!std::is_void_v<Result>) return FromSlot<Result>(answer);
  }
};

#define FERROLINK_SERVICE(selector, Result, name, parameters) \
  inline constexpr HostService<selector, Result parameters> name;
#include "frame/service_table.h"

inline double Fixed16AsDouble(Fixed16 value) {
  double result = 0;
  FixedToDoubleByAddress(&result, &value);
  return result;
}

inline Fixed16 DoubleAsFixed16(double value) {
  Fixed16 result = 0;
  DoubleToFixedByAddress(&result, &value);
  return result;
}

}  // namespace ferrolink
