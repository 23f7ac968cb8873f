// The way to the host's core library, which is looked for at the first call and until it is found.
#pragma once

#include "frame/records/system.h"

namespace ferrolink {

// Answers `unbound_answer` while there is no dispatcher to call.
Slot CallHostDispatcher(uint32_t selector, const Slot* arguments, ResultCode unbound_answer);

// Has the host call the handler with the storage and the call's parameters.
Slot CallHostWithStorage(void* storage, ComponentCallBlock* call, ComponentHandler handler);

}  // namespace ferrolink
