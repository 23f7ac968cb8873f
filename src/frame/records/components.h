// Components, their instances and the block that carries a call to one.
#pragma once

#include "frame/records/slots.h"

namespace ferrolink {

// A registration. The numbers are small, so that one fits the ID of an atom.
enum class Component : uint32_t { kNone = 0 };
using ComponentInstance = struct ComponentInstanceRecord*;

// Services that ask about a registration also take any instance of it.
struct AnyComponent {
  AnyComponent() = default;
  AnyComponent(Component component) : value(ToSlot(component)) {}
  AnyComponent(ComponentInstance instance) : value(ToSlot(instance)) {}
  Slot value = 0;
};

// In a search, a zero tag matches any, and only the flags under the mask are compared.
struct ComponentDescription {
  FourCharTag type;
  FourCharTag subtype;
  FourCharTag manufacturer;
  uint32_t flags;
  uint32_t flags_mask;
};

inline constexpr FourCharTag kImageCompressorType = "imco"_tag;
inline constexpr FourCharTag kImageDecompressorType = "imdc"_tag;
inline constexpr FourCharTag kMediaHandlerType = "mhlr"_tag;
inline constexpr FourCharTag kTweenerType = "twen"_tag;
inline constexpr FourCharTag kSoundDecompressorType = "sdec"_tag;
inline constexpr FourCharTag kDataDecompressorType = "ddec"_tag;
inline constexpr FourCharTag kMovieImporterType = "eat "_tag;
inline constexpr FourCharTag kGraphicsImporterType = "grip"_tag;
inline constexpr FourCharTag kXMLParserType = "pars"_tag;

inline constexpr FourCharTag kBaseDecompressorSubtype = "base"_tag;
inline constexpr FourCharTag kGenericGraphicsImporterSubtype = "grip"_tag;
inline constexpr FourCharTag kXMLParserSubtype = "xml "_tag;

inline constexpr size_t kMaxCallParameters = 9;
inline constexpr size_t kBytesPerCallParameter = 4;  // As the block counts them, whatever a slot's size.

// Only the counted parameters are there to be read.
struct ComponentCallBlock {
  uint8_t flags;
  uint8_t parameter_bytes;
  int16_t selector;
  Slot parameters[kMaxCallParameters];

  // A parameter that the caller left out reads as 0.
  Slot Parameter(size_t index) const {
    return index < parameter_bytes / kBytesPerCallParameter ? parameters[index] : 0;
  }
};

// Whatever a component answered, passed on untouched.
enum CallResult : Slot {};

using ComponentEntry = Slot (*)(ComponentCallBlock* call, void* storage);

// What the host's call-with-storage entry calls: the storage, then the block's parameters.
using ComponentHandler = Slot (*)(void* storage, Slot, Slot, Slot, Slot, Slot, Slot, Slot, Slot, Slot);

// A selector with the signature of its call. Callers and handlers are both checked against it.
template <class Signature>
struct ComponentCall;

template <class Result, class... Parameters>
struct ComponentCall<Result(Parameters...)> {
  static_assert(sizeof...(Parameters) <= kMaxCallParameters);

  int16_t selector;

  constexpr operator int16_t() const { return selector; }

  ComponentCallBlock Block(Parameters... parameters) const {
    return {0, sizeof...(Parameters) * kBytesPerCallParameter, selector, {ToSlot(parameters)...}};
  }
};

}  // namespace ferrolink
