// Values cross between the library and the host in pointer-sized slots.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "frame/records/result_codes.h"

namespace ferrolink {

using Slot = std::intptr_t;

// Integers and enumerators widen by their sign; small records travel as their bytes.
template <class T>
Slot ToSlot(T value) {
  static_assert(sizeof(T) <= sizeof(Slot) && !std::is_floating_point_v<T>, "This travels by address");
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<Slot>(value);
  } else if constexpr (std::is_class_v<T>) {
    Slot slot = 0;
    std::memcpy(&slot, &value, sizeof value);
    return slot;
  } else {
    return static_cast<Slot>(value);
  }
}

// A narrow value is read from the slot's low bits alone; a reference from the address in it.
template <class T>
T FromSlot(Slot slot) {
  if constexpr (std::is_reference_v<T>) {
    return *reinterpret_cast<std::remove_reference_t<T>*>(slot);
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(slot);
  } else if constexpr (std::is_class_v<T>) {
    T value;
    std::memcpy(static_cast<void*>(&value), &slot, sizeof value);
    return value;
  } else if constexpr (std::is_same_v<T, ResultCode>) {
    return StatusOf(static_cast<int32_t>(slot));
  } else if constexpr (std::is_same_v<T, bool>) {
    return static_cast<uint8_t>(slot) != 0;
  } else {
    return static_cast<T>(slot);
  }
}

// Calls `routine` with `slots` read as `Parameters`, and puts its result (0 for none) into a slot.
template <class... Parameters, class Routine>
Slot InvokeWithSlots(Routine routine, const Slot* slots) {
  return [&]<size_t... kIndex>(std::index_sequence<kIndex...>)->Slot {
    if constexpr (std::is_void_v<std::invoke_result_t<Routine, Parameters...>>) {
      routine(FromSlot<Parameters>(slots[kIndex])...);
      return 0;
    } else {
      return ToSlot(routine(FromSlot<Parameters>(slots[kIndex])...));
    }
  }
  (std::index_sequence_for<Parameters...>{});
}

// Whether `Some` are the first few of `All`: a handler may leave out parameters that it does not read.
template <class... Types>
struct TypeList {};
template <class Some, class All>
inline constexpr bool kIsPrefix = std::is_same_v<Some, TypeList<>>;
template <class First, class... Some, class... All>
inline constexpr bool kIsPrefix<TypeList<First, Some...>, TypeList<First, All...>> =
    kIsPrefix<TypeList<Some...>, TypeList<All...>>;

}  // namespace ferrolink
