// What the memory services offer the rest of the host, and their strict mode.
#pragma once

#include "host/services.h"

namespace ferrolink::host {

// False for a mere pointer to a data pointer.
bool IsMovableBlock(AnyHandle handle);

// Whatever makes something on a component's behalf asks this first, and answers `ErrOutOfMemory` when it is
// false. It is where strict mode strikes.
bool BeginAllocation();

// While one lives, every allocation moves all unlocked blocks and purges all purgeable ones, and new memory
// holds junk.
class StrictMemory {
 public:
  StrictMemory();
  StrictMemory(const StrictMemory&) = delete;
  StrictMemory& operator=(const StrictMemory&) = delete;
  ~StrictMemory();

  // Fails the n-th allocation from now, counting from 1 only those made within a component call.
  void FailAllocation(int n);
  bool AllocationFailed() const;

  // Since this object was made: blocks allocated and still there, and uses of blocks that are none.
  int BlocksLeft() const;
  int BadBlockUses() const;
  void FreeBlocksLeft();

 private:
  uint64_t first_serial_;
  int earlier_bad_uses_;
  bool was_strict_;
};

}  // namespace ferrolink::host
