// Handlers that several selector tables share.
#pragma once

#include <concepts>

#include "frame/component_calls.h"

namespace ferrolink {

template <uint32_t kVersionWord>
uint32_t ComponentVersion() {
  return kVersionWord;
}

inline constexpr auto ComponentVersion10001 = ComponentVersion<0x00010001>;
inline constexpr auto ComponentVersion1000B = ComponentVersion<0x0001000B>;
inline constexpr auto ComponentVersion3000B = ComponentVersion<0x0003000B>;
inline constexpr auto ComponentVersion30012 = ComponentVersion<0x00030012>;

inline ResultCode NoOpHandler() { return ResultOK; }
inline ResultCode CodecUnimplemented() { return ErrNotImplemented; }
inline ResultCode CodecGenericError() { return ErrCodecFailed; }

// The fields with which the storage of a component with a delegate begins. One that can itself be
// targeted also has `target`, its own instance until it is assigned another.
template <class Storage>
concept InstanceStorageHeader = requires(Storage storage) {
  { storage.delegate } -> std::convertible_to<ComponentInstance>;
};

template <InstanceStorageHeader Storage>
ResultCode DelegatingAssignTarget(Storage& storage, ComponentInstance target) {
  storage.target = target;
  ComponentAssignTargetCall(storage.delegate, target);
  return ResultOK;
}

template <InstanceStorageHeader Storage>
ResultCode DelegateIsSequenceBusy(Storage& storage, SequenceId sequence) {
  return BusyOrDescriptionCall(storage.delegate, sequence);
}

template <InstanceStorageHeader Storage>
inline constexpr auto ForwardBusyToBase = DelegateIsSequenceBusy<Storage>;

}  // namespace ferrolink
