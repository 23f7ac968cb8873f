/*
 * Gets and returns the memory of both kinds of block and keeps the zones' counts. Zones are mere
 * counters with a limit; the bytes come from the C heap. `Block::Resize` and `Block::Purge` change
 * a block's size and its zone's `used` together, so the two must not be set apart.
 */
#include "host/memory/heap.h"

#include <algorithm>
#include <cstdlib>

namespace ferrolink::host {
namespace {

constexpr uint8_t kUnwrittenByte = 0xA5;

}  // namespace

Heap& TheHeap() {
  static Heap& heap = *new Heap;  // Never destroyed: the components' shared data live to the very end.
  return heap;
}

bool Block::Resize(size_t new_size, bool may_move) {
  // Subtracting keeps the test from overflowing: with 100 bytes left in the zone, growth by 100
  // passes and by 101 fails.
  if (new_size > size && (!may_move || new_size - size > kZoneBytes - zone->used)) return false;
  if (may_move) {
    // At least one byte is asked for, so an empty block still has an address; null data marks a
    // purged or new one.
    void* moved = std::realloc(data, std::max<size_t>(new_size, 1));
    if (!moved) return false;
    data = static_cast<uint8_t*>(moved);
  }
  // Needs the old `size`, so it must come before the update.
  if (TheHeap().strict && new_size > size) std::fill(data + size, data + new_size, kUnwrittenByte);
  zone->used = zone->used - size + new_size;
  size = new_size;
  return true;
}

void Block::Purge() {
  // Leaves null and 0 behind, so a second call changes nothing.
  std::free(std::exchange(data, nullptr));
  zone->used -= std::exchange(size, 0);
}

ResultCode LastMemoryError() { return TheHeap().last_error; }

MemoryZone SharedMemoryZone() { return &TheHeap().shared_zone; }
MemoryZone ProgramMemoryZone() { return &TheHeap().program_zone; }
MemoryZone CurrentMemoryZone() { return TheHeap().current_zone; }

void SelectMemoryZone(MemoryZone zone) {
  // Any other zone is passed over.
  if (zone == SharedMemoryZone() || zone == ProgramMemoryZone()) TheHeap().current_zone = zone;
}

void MemoryFreeInZone(int32_t* total, int32_t* largest) {
  // Zones do not fragment, so the largest block equals the total. The limit of 1 << 30 fits an
  // `int32_t`.
  const auto room = static_cast<int32_t>(kZoneBytes - CurrentMemoryZone()->used);
  if (total) *total = room;
  if (largest) *largest = room;
}

void CopyBytes(const void* source, void* destination, size_t size) {
  CopyBytesOverlapSafe(source, destination, size);
}

void CopyBytesOverlapSafe(const void* source, void* destination, size_t size) {
  if (size > 0) std::memmove(destination, source, size);
}

}  // namespace ferrolink::host
