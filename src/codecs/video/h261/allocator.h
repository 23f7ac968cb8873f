// Blocks that never move, from whichever kind of the host's memory has room. They are aligned to 8 bytes.
// After a null, `LastMemoryError` has the status.
#pragma once

#include "frame/records/numbers.h"

namespace ferrolink::h261 {

// Large blocks come from temporary memory if they can, small ones from the current zone.
void* H261AllocPtr(size_t size);
void* H261AllocPtrClear(size_t size);

// From the shared zone only, for what all instances use; zero-filled or not.
template <bool kCleared>
void* H261NewPtr(size_t size);
inline constexpr auto H261NewPtrClear = H261NewPtr<true>;

// For a block of any of these, or null.
void H261FreePtr(void* block);

}  // namespace ferrolink::h261
