/*
 * Hands out blocks that keep their address for life, booked in the heap's `fixed` map under that
 * address. `Allocate` enters a block, `Find` looks it up and notes the outcome, and
 * `FreeFixedBlock` strikes it out.
 */
#include "host/memory/heap.h"
#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

void* Allocate(size_t size, MemoryZone zone) {
  Heap& heap = TheHeap();
  Block block = {.zone = zone, .serial = heap.next_serial++};
  // `BeginAllocation` comes first and can refuse on its own. Moving is allowed here because nobody
  // has the address yet.
  if (!heap.Report(BeginAllocation() && block.Resize(size, /*may_move=*/true))) return nullptr;
  heap.fixed.emplace(block.data, block);
  return block.data;
}

void* Cleared(void* block, size_t size) { return block ? std::memset(block, 0, size) : nullptr; }

Block* Find(void* data) {
  Heap& heap = TheHeap();
  const auto found = heap.fixed.find(data);
  if (found == heap.fixed.end()) {
    heap.ReportBadBlock(data);
    return nullptr;
  }
  heap.last_error = ResultOK;
  return &found->second;
}

}  // namespace

void* NewFixedBlock(size_t size) { return Allocate(size, CurrentMemoryZone()); }
void* NewSharedFixedBlock(size_t size) { return Allocate(size, SharedMemoryZone()); }
void* NewClearedFixedBlock(size_t size) { return Cleared(NewFixedBlock(size), size); }
void* NewSharedClearedFixedBlock(size_t size) { return Cleared(NewSharedFixedBlock(size), size); }

void FreeFixedBlock(void* block) {
  // Freeing null is no misuse: it leaves the last error as it was.
  if (!block) return;
  if (Block* found = Find(block)) {
    // `Purge` gives the bytes back to the zone's count, so it must run before the entry is erased.
    found->Purge();
    TheHeap().fixed.erase(block);
  }
}

size_t FixedBlockSize(void* block) {
  const Block* found = Find(block);
  return found ? found->size : 0;
}

void ResizeFixedBlock(void* block, size_t size) {
  // A block of 100 bytes can shrink to 40, but growing to 101 fails and sets the last error to
  // `ErrOutOfMemory`.
  if (Block* found = Find(block)) TheHeap().Report(found->Resize(size, /*may_move=*/false));
}

}  // namespace ferrolink::host
