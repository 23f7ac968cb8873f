/*
 * Brings hidden memory mistakes to light while strict mode is on: before an allocation it moves
 * the unlocked movable blocks, or purges those that allow it, and can then make that allocation
 * fail on request. The mode, the failure countdown and the counts live in the one shared heap. A
 * `StrictMemory` notes where they stood when it was made, reports what has changed since, and puts
 * the mode back at its end.
 */
#include <algorithm>
#include <cstdlib>

#include "host/memory/heap.h"
#include "host/memory/memory.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

constexpr uint8_t kVacatedByte = 0xDD;

void Move(Block& block) {
  // At least one byte is asked for, since `malloc(0)` may answer null and look like a failure. On
  // a real failure the block stays where it is.
  auto* moved = static_cast<uint8_t*>(std::malloc(std::max<size_t>(block.size, 1)));
  if (!moved) return;
  std::copy_n(block.data, block.size, moved);
  std::fill_n(block.data, block.size, kVacatedByte);
  asm volatile("" : : "r"(block.data) : "memory");  // Or the fill would be dropped as a dead store.
  std::free(std::exchange(block.data, moved));
}

void MoveAndPurge(Heap& heap) {
  for (const auto& [handle, block] : heap.movable) {
    if (!block->data || block->state & kBlockLocked) continue;
    if (block->state & kBlockPurgeable) {
      block->Purge();
    } else {
      Move(*block);
    }
  }
}

const Block& BlockIn(const Block& block) { return block; }
const Block& BlockIn(const std::unique_ptr<Block>& block) { return *block; }

template <class Key, class Entry>
std::vector<Key> AllocatedSince(const std::unordered_map<Key, Entry>& blocks, uint64_t serial) {
  // The keys are gathered first, so that a caller can free the blocks without changing the map
  // during the walk.
  std::vector<Key> keys;
  for (const auto& [key, entry] : blocks) {
    if (BlockIn(entry).serial >= serial) keys.push_back(key);
  }
  return keys;
}

}  // namespace

bool BeginAllocation() {
  Heap& heap = TheHeap();
  if (!heap.strict) return true;
  MoveAndPurge(heap);
  // A count of 0 means that no failure is due. After `FailAllocation(2)`, the first call within a
  // component call leaves 1 and succeeds, the second leaves 0 and fails, and later ones succeed
  // while `failure_injected` stays true.
  if (heap.allocations_until_failure == 0 || !InComponentCall()) return true;
  heap.failure_injected = --heap.allocations_until_failure == 0;
  return !heap.failure_injected;
}

StrictMemory::StrictMemory()
    : first_serial_(TheHeap().next_serial),
      earlier_bad_uses_(TheHeap().bad_uses),
      was_strict_(std::exchange(TheHeap().strict, true)) {}

StrictMemory::~StrictMemory() {
  FailAllocation(0);
  TheHeap().strict = was_strict_;
}

void StrictMemory::FailAllocation(int n) {
  TheHeap().allocations_until_failure = n;
  TheHeap().failure_injected = false;
}

bool StrictMemory::AllocationFailed() const { return TheHeap().failure_injected; }

int StrictMemory::BlocksLeft() const {
  return static_cast<int>(AllocatedSince(TheHeap().fixed, first_serial_).size() +
                          AllocatedSince(TheHeap().movable, first_serial_).size());
}

int StrictMemory::BadBlockUses() const { return TheHeap().bad_uses - earlier_bad_uses_; }

void StrictMemory::FreeBlocksLeft() {
  for (void* block : AllocatedSince(TheHeap().fixed, first_serial_)) FreeFixedBlock(block);
  for (const Handle block : AllocatedSince(TheHeap().movable, first_serial_)) FreeMovableBlock(block);
}

}  // namespace ferrolink::host
