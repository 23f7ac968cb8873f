// What passes between the host's tween runner and the tween components.
#pragma once

#include "frame/records/image_codec.h"

namespace ferrolink {

// Takes one in-between value.
using TweenValueProc = ResultCode (*)(Slot reference, const void* value, uint32_t size, uint32_t seed,
                                      ImageDescHandle description, const CompletionProcRecord* completion,
                                      Slot, Slot);

struct TweenRecord;

}  // namespace ferrolink
