/*
 * Hands out blocks by handle, the address of a `Block`'s `data` field, so the bytes can move while
 * the handle holds. The heap's `movable` map owns each `Block` through a pointer, which keeps that
 * field in place as the map grows. Services look the block up, change it through the local
 * `Resize`, and leave the outcome in the heap's last error, which many of them return. Any
 * allocation may move or purge other blocks, so whatever must survive one is pinned or copied
 * first.
 */
#include <vector>

#include "host/memory/heap.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

Block* Find(Handle handle) {
  Heap& heap = TheHeap();
  // The handle is only compared, never dereferenced, so a freed one can be looked up and reported.
  const auto found = heap.movable.find(handle);
  if (found == heap.movable.end()) {
    heap.ReportBadBlock(handle);
    return nullptr;
  }
  heap.last_error = ResultOK;
  return found->second.get();
}

// Null for a purged block too.
Block* FindWithData(Handle handle) {
  Block* block = Find(handle);
  if (!block || block->data) return block;
  // Sets the error without counting a bad use, since a purged block is still a block.
  TheHeap().last_error = ErrBadBlock;
  return nullptr;
}

void ChangeState(Handle handle, uint8_t mask, uint8_t state) {
  // Only the bits in `mask` change: unlocking a locked, purgeable block leaves it purgeable.
  if (Block* block = Find(handle)) block->state = (block->state & ~mask) | (state & mask);
}

// Keeps a block where it is while another is allocated.
class Pin {
 public:
  // Saves the whole state and puts it back, so a change made to the state in between is lost. The
  // block must outlive the pin.
  explicit Pin(Block& block) : block_(block), state_(block.state) { block.state |= kBlockLocked; }
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;
  ~Pin() { block_.state = state_; }

 private:
  Block& block_;
  uint8_t state_;
};

bool Resize(Block& block, size_t size) {
  // Worked out before the pin below sets the lock bit, which would make every block look locked. A
  // block without data has nothing to keep in place, so even a locked one may get some.
  const bool may_move = !(block.state & kBlockLocked) || !block.data;
  // Shrinking a block that has data is no allocation, so it neither disturbs other blocks nor can
  // be made to fail.
  if (size > block.size || !block.data) {
    const Pin pin(block);
    if (!BeginAllocation()) return TheHeap().Report(false);
  }
  return TheHeap().Report(block.Resize(size, may_move));
}

// For the callers that may be given a mere pointer to a data pointer.
Block* FindQuietly(Handle handle) {
  // Goes past `Find` so that a miss leaves the last error and the count of bad uses alone.
  const auto found = TheHeap().movable.find(handle);
  return found != TheHeap().movable.end() ? found->second.get() : nullptr;
}

// A copy that no allocation moves. Null when memory is short.
std::unique_ptr<uint8_t[]> Gather(std::initializer_list<BlockPiece> pieces, size_t& size) {
  size = 0;
  for (const BlockPiece& piece : pieces) {
    // Compares with the room left, so the sum cannot wrap around.
    if (piece.size > kZoneBytes - size) return nullptr;
    size += piece.size;
  }
  // The trailing parentheses zero the bytes, so a piece with null `bytes` needs no copying.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]());
  size_t at = 0;
  for (const BlockPiece& piece : pieces) {
    if (bytes && piece.bytes) CopyBytes(piece.bytes, bytes.get() + at, piece.size);
    at += piece.size;
  }
  return bytes;
}

void Answer(ResultCode* status) {
  if (status) *status = LastMemoryError();
}

}  // namespace

bool IsMovableBlock(AnyHandle handle) { return FindQuietly(handle) != nullptr; }

std::optional<size_t> SizeIfMovableBlock(AnyHandle handle) {
  const Block* block = FindQuietly(handle);
  return block ? std::optional(block->size) : std::nullopt;
}

void AddNestedLock(AnyHandle handle) {
  Block* block = FindQuietly(handle);
  if (!block) return;
  // Only the first lock notes the earlier state. For an unlocked block locked twice that is false,
  // and the second removal unlocks it again.
  if (block->nested_locks++ == 0) block->locked_before_nesting = block->state & kBlockLocked;
  block->state |= kBlockLocked;
}

void RemoveNestedLock(AnyHandle handle) {
  Block* block = FindQuietly(handle);
  // A removal without a matching lock is passed over, which keeps the count from wrapping below 0.
  if (!block || block->nested_locks == 0) return;
  if (--block->nested_locks == 0 && !block->locked_before_nesting) block->state &= ~kBlockLocked;
}

// In a block of 10, putting 5 bytes in place of 2 at offset 4 leaves a tail of 4 and a total of
// 13. The block grows, the tail moves from 6 to 9, and the pieces go in at 4.
ResultCode SpliceMovableBlock(AnyHandle block, size_t offset, size_t old_size,
                              std::initializer_list<BlockPiece> pieces) {
  Block* found = FindWithData(block);
  if (!found) return LastMemoryError();
  // The offset is checked first, so the subtraction cannot wrap.
  if (offset > found->size || old_size > found->size - offset) return ErrBadParameter;
  size_t size = 0;
  // Gathered before the block changes, because the pieces may lie in it and would move or be
  // overwritten.
  const std::unique_ptr<uint8_t[]> bytes = Gather(pieces, size);
  const size_t tail = found->size - offset - old_size;
  const size_t total = offset + size + tail;
  // Growth comes before the tail moves, to make room for it and to fail while nothing has changed.
  if (!TheHeap().Report(bytes != nullptr) || (size > old_size && !Resize(*found, total)))
    return ErrOutOfMemory;
  // Read only now, since growing may have moved the data.
  uint8_t* at = found->data + offset;
  if (size != old_size) CopyBytesOverlapSafe(at + old_size, at + size, tail);
  CopyBytes(bytes.get(), at, size);
  // Shrinking waits until the tail has moved down. In place it cannot fail, so the answer is not
  // tested.
  if (size < old_size) found->Resize(total, /*may_move=*/false);
  return ResultOK;
}

Handle NewEmptyMovableBlock() {
  Heap& heap = TheHeap();
  if (!heap.Report(BeginAllocation())) return nullptr;
  auto block = std::make_unique<Block>(Block{.zone = heap.current_zone, .serial = heap.next_serial++});
  // Taken before the pointer is moved into the map; the `Block` itself stays where it is. The
  // handle points to null until the block gets data.
  const Handle handle = &block->data;
  heap.movable.emplace(handle, std::move(block));
  return handle;
}

Handle NewMovableBlock(size_t size) {
  const Handle handle = NewEmptyMovableBlock();
  // Calls the block's own `Resize`, because `NewEmptyMovableBlock` has already asked
  // `BeginAllocation`; the local one would count a second allocation.
  if (!handle || Find(handle)->Resize(size, /*may_move=*/true)) return handle;
  FreeMovableBlock(handle);
  // Freeing found the block and so set the last error to `ResultOK`; the failure has to be noted
  // again.
  TheHeap().Report(false);
  return nullptr;
}

Handle NewClearedMovableBlock(size_t size) {
  const Handle handle = NewMovableBlock(size);
  if (handle) std::memset(*handle, 0, size);
  return handle;
}

// The bytes must stay put during the allocation: a caller whose bytes lie in a movable block locks
// it first, as `DuplicateMovableBlock` does with a pin.
ResultCode NewMovableBlockFromBytes(const void* bytes, Handle* block, size_t size) {
  if (!block) return ErrBadParameter;
  *block = nullptr;
  if (!bytes && size > 0) return ErrBadParameter;
  *block = NewMovableBlock(size);
  if (*block) CopyBytes(bytes, **block, size);
  return LastMemoryError();
}

void FreeMovableBlock(AnyHandle block) {
  if (!static_cast<Handle>(block)) return;
  if (Block* found = Find(block)) {
    found->Purge();
    TheHeap().movable.erase(block);
  }
}

// A purged block answers 0 with `ErrBadBlock`, and an empty one 0 with `ResultOK`.
size_t MovableBlockSize(AnyHandle block) {
  const Block* found = FindWithData(block);
  return found ? found->size : 0;
}

void ResizeMovableBlock(AnyHandle block, size_t size) {
  if (Block* found = FindWithData(block)) Resize(*found, size);
}

void ReallocateMovableBlock(AnyHandle block, size_t size) {
  // Plain `Find`, so that a purged block can be given data again, which `ResizeMovableBlock`
  // refuses.
  Block* found = Find(block);
  if (found && Resize(*found, size)) found->state &= ~kBlockPurgeable;
}

void LockMovableBlock(AnyHandle block) { ChangeState(block, kBlockLocked, kBlockLocked); }
void UnlockMovableBlock(AnyHandle block) { ChangeState(block, kBlockLocked, 0); }
void MakeMovableBlockPurgeable(AnyHandle block) { ChangeState(block, kBlockPurgeable, kBlockPurgeable); }
void MakeMovableBlockUnpurgeable(AnyHandle block) { ChangeState(block, kBlockPurgeable, 0); }

// A locked block is in nobody's way in this heap, so there is no high end to move it to.
void MoveMovableBlockHigh(AnyHandle block) { Find(block); }
void LockMovableBlockHigh(AnyHandle block) { LockMovableBlock(block); }

uint8_t MovableBlockState(AnyHandle block) {
  const Block* found = Find(block);
  return found ? found->state : 0;
}

void RestoreMovableBlockState(AnyHandle block, uint8_t state) {
  ChangeState(block, kBlockLocked | kBlockPurgeable, state);
}

// Replaces the caller's handle with the copy's and leaves the source allocated. On failure the
// handle stays that of the source.
ResultCode DuplicateMovableBlock(Handle* block) {
  Block* source = FindWithData(*block);
  if (!source) return LastMemoryError();
  const Pin pin(*source);
  Handle copy = nullptr;
  if (const ResultCode error = NewMovableBlockFromBytes(source->data, &copy, source->size)) return error;
  *block = copy;
  return ResultOK;
}

ResultCode AppendBytesToMovableBlock(const void* bytes, AnyHandle block, size_t size) {
  Block* found = FindWithData(block);
  if (!found) return LastMemoryError();
  const size_t old_size = found->size;
  // With both sizes at most `kZoneBytes`, their sum cannot wrap. The new bytes are copied only
  // after the growth, so they must not lie in a block that it can move.
  if (TheHeap().Report(size <= kZoneBytes) && Resize(*found, old_size + size)) {
    CopyBytes(bytes, found->data + old_size, size);
  }
  return LastMemoryError();
}

ResultCode CopyMovableBlock(AnyHandle source, AnyHandle destination) {
  const Block* found = FindWithData(source);
  if (!found) return LastMemoryError();
  const std::vector<uint8_t> bytes(found->data, found->data + found->size);  // The two may be one block.
  // Adds to what the destination holds: 3 bytes copied to a block of 5 make it 8.
  return AppendBytesToMovableBlock(bytes.data(), destination, bytes.size());
}

Handle NewLargeMovableBlock(size_t size, ResultCode* status) {
  const Handle block = NewMovableBlock(size);
  // Must directly follow the service, as any later one would replace the last error.
  Answer(status);
  return block;
}

void LockTemporaryBlock(AnyHandle block, ResultCode* status) {
  LockMovableBlock(block);
  Answer(status);
}

void UnlockTemporaryBlock(AnyHandle block, ResultCode* status) {
  UnlockMovableBlock(block);
  Answer(status);
}

void FreeTemporaryBlock(AnyHandle block, ResultCode* status) {
  FreeMovableBlock(block);
  Answer(status);
}

}  // namespace ferrolink::host
