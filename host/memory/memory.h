// What the memory services offer the rest of the host, and their strict mode.
#pragma once

#include <initializer_list>
#include <optional>

#include "host/services.h"

namespace ferrolink::host {

// False for a mere pointer to a data pointer.
bool IsMovableBlock(AnyHandle handle);
std::optional<size_t> SizeIfMovableBlock(AnyHandle handle);

// Locks that are counted: the last to go gives the block back the lock state that the first found. They pass
// over what is no block.
void AddNestedLock(AnyHandle handle);
void RemoveNestedLock(AnyHandle handle);

struct BlockPiece {
  const void* bytes;  // Null for zeros. They may lie in any block, even the one that is being changed.
  size_t size;
};

// Puts the pieces in place of `old_size` bytes at `offset`. A failure changes nothing.
ResultCode SpliceMovableBlock(AnyHandle block, size_t offset, size_t old_size,
                              std::initializer_list<BlockPiece> pieces);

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
