// How a call finds its handler. A component lists its selectors,
//
//   constexpr auto kSelectors = MakeSelectorTable(
//       Refuse(kFirstGeneric, kRegister),
//       Serve<RLE_CDOpen>(kOpen),
//       Delegate(kCheckDecompressRequest, kDecompressBand));
//
// and its entry function hands the table to `Dispatch`. A later line overrides an earlier one. A selector
// that no line names goes to the delegate, and is refused by a component that has none.
#pragma once

#include <array>

#include "frame/component_calls.h"

namespace ferrolink {

enum class Outcome : uint8_t { kDelegate, kRefuse, kSucceed, kServe };

struct SelectorEntry {
  int16_t first = 0;
  int16_t last = -1;
  Outcome outcome = Outcome::kDelegate;
  ComponentHandler handler = nullptr;
  uint32_t layout = 0;
};

namespace detail {

template <class T>
constexpr uint32_t SizeCode() {
  return sizeof(T) < 4 ? sizeof(T) : 3;
}

// Two bits for each size, from bit 4 up: the result, the storage, then the call's parameters.
template <class... Parameters>
constexpr uint32_t LayoutWord() {
  uint32_t word = 0;
  int shift = 4;
  for (const uint32_t code : {SizeCode<Slot>(), SizeCode<void*>(), SizeCode<Parameters>()...}) {
    word |= code << shift;
    shift += 2;
  }
  return word;
}

template <class Result>
constexpr TypeList<> CallParametersOf(Result (*)());
template <class Result, class Storage, class... Parameters>
constexpr TypeList<Parameters...> CallParametersOf(Result (*)(Storage, Parameters...));

template <auto kHandler>
Slot HandlerFromSlots(void* storage, Slot p1, Slot p2, Slot p3, Slot p4, Slot p5, Slot p6, Slot p7, Slot p8,
                      Slot p9) {
  const Slot slots[] = {ToSlot(storage), p1, p2, p3, p4, p5, p6, p7, p8, p9};
  return [&]<class Result, class... Parameters>(Result (*)(Parameters...)) {
    return InvokeWithSlots<Parameters...>(kHandler, slots);
  }(kHandler);
}

}  // namespace detail

// A handler takes the storage, then the call's parameters as far as it reads them. The storage comes by
// reference, except to Open and Close, for which there may be none.
template <auto kHandler, class Result, class... Parameters>
constexpr SelectorEntry Serve(ComponentCall<Result(Parameters...)> call) {
  static_assert(kIsPrefix<decltype(detail::CallParametersOf(kHandler)), TypeList<Parameters...>>,
                "The handler's parameters are not those of the call");
  return {call, call, Outcome::kServe, detail::HandlerFromSlots<kHandler>,
          detail::LayoutWord<Parameters...>()};
}

// For calls without a name, whose parameters nobody reads.
template <ResultCode (*kHandler)()>
constexpr SelectorEntry Serve(int16_t first, int16_t last) {
  return {first, last, Outcome::kServe, detail::HandlerFromSlots<kHandler>, detail::LayoutWord<>()};
}

constexpr SelectorEntry Refuse(int16_t first, int16_t last) { return {first, last, Outcome::kRefuse}; }
constexpr SelectorEntry Refuse(int16_t selector) { return Refuse(selector, selector); }
constexpr SelectorEntry Delegate(int16_t first, int16_t last) { return {first, last, Outcome::kDelegate}; }
constexpr SelectorEntry Delegate(int16_t selector) { return Delegate(selector, selector); }
constexpr SelectorEntry Succeed(int16_t selector) { return {selector, selector, Outcome::kSucceed}; }

template <size_t kLines>
class SelectorTable {
 public:
  template <class... Entries>
  constexpr explicit SelectorTable(Entries... entries) : lines_{SelectorEntry{}, entries...} {
    for (size_t line = 1; line <= kLines; ++line) {
      for (int selector = lines_[line].first; selector <= lines_[line].last; ++selector) {
        line_of_[selector - kLowest] = static_cast<uint8_t>(line);
      }
    }
  }

  // Every entry function finds a selector's line this way, whatever its component.
  constexpr const SelectorEntry& LookupSelector(int16_t selector) const {
    const auto index = static_cast<size_t>(selector - kLowest);
    return lines_[index < line_of_.size() ? line_of_[index] : 0];
  }

 private:
  static constexpr int kLowest = kSendActionEvent;
  static constexpr int kHighest = MediaHandlerCalls::kNextFocus;

  std::array<SelectorEntry, kLines + 1> lines_;  // Line 0 stands for every selector that is not named.
  std::array<uint8_t, kHighest - kLowest + 1> line_of_{};
};

template <class... Entries>
constexpr auto MakeSelectorTable(Entries... entries) {
  return SelectorTable<sizeof...(Entries)>(entries...);
}

// The body of an entry function, for a component without a delegate.
template <size_t kLines>
Slot Dispatch(const SelectorTable<kLines>& table, ComponentCallBlock* call, void* storage) {
  const SelectorEntry& entry = table.LookupSelector(call->selector);
  if (entry.outcome == Outcome::kServe) return CallHostWithStorage(storage, call, entry.handler);
  return entry.outcome == Outcome::kSucceed ? ResultOK : ErrBadSelector;
}

// The same for a component that passes what it does not serve to the instance in the field `delegate`.
template <size_t kLines, class Storage>
Slot Dispatch(const SelectorTable<kLines>& table, ComponentCallBlock* call, void* storage,
              ComponentInstance Storage::*delegate) {
  if (table.LookupSelector(call->selector).outcome != Outcome::kDelegate)
    return Dispatch(table, call, storage);
  return PassCallToDelegate(call, storage ? static_cast<Storage*>(storage)->*delegate : nullptr);
}

// The answer to SupportsSelector from the table alone.
template <size_t kLines>
constexpr bool Supports(const SelectorTable<kLines>& table, int16_t selector) {
  const Outcome outcome = table.LookupSelector(selector).outcome;
  return outcome == Outcome::kServe || outcome == Outcome::kSucceed;
}

// The same with the delegate speaking for the rest, even for selectors that the table refuses.
template <size_t kLines>
bool Supports(const SelectorTable<kLines>& table, int16_t selector, ComponentInstance delegate) {
  return Supports(table, selector) || (delegate && ComponentSupportsSelectorCall(delegate, selector));
}

}  // namespace ferrolink
