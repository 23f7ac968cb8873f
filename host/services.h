// The host's side of the service table. The host and the programs over it call these directly.
#pragma once

#include "frame/records/interfaces.h"

namespace ferrolink::host {

#define FERROLINK_SERVICE(selector, Result, name, parameters) Result name parameters;
#include "frame/service_table.h"

// Makes a component call:  Call(codec, ImageCodecCalls::kDescribeCodec, &info).
template <class Result, class... Parameters>
Result Call(ComponentInstance instance, ComponentCall<Result(Parameters...)> call,
            std::type_identity_t<Parameters>... parameters) {
  ComponentCallBlock block = call.Block(parameters...);
  return FromSlot<Result>(InvokeComponent(instance, &block));
}

}  // namespace ferrolink::host
