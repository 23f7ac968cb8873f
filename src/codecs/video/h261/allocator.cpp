/*
 * Hands out blocks of fixed memory or of locked temporary memory, each behind a header that tells
 * which it is. `H261AllocPtr` tries the kind that suits the size and then the other, while
 * `H261NewPtr` keeps to the shared zone. `H261FreePtr` finds the way back from the header, so it
 * must be given the very pointer that was handed out, or null.
 */
#include "codecs/video/h261/allocator.h"

#include <cstring>

#include "frame/host_services.h"

namespace ferrolink::h261 {
namespace {

// Stands before every block.
struct alignas(8) BlockHeader {
  Handle temporary;  // Null for a fixed block.
};

constexpr size_t kLargeBlockBytes = 32728;  // With the header.

void* AfterHeader(void* memory, Handle temporary) {
  if (!memory) return nullptr;
  auto* header = static_cast<BlockHeader*>(memory);
  header->temporary = temporary;
  return header + 1;
}

void* FromFixedMemory(size_t total) {
  void* memory = NewFixedBlock(total);
  return AfterHeader(memory ? memory : NewSharedFixedBlock(total), nullptr);
}

void* FromTemporaryMemory(size_t total) {
  ResultCode status = ResultOK;
  const Handle block = NewLargeMovableBlock(total, &status);
  if (!block) return nullptr;
  // The block can move until it is locked, so its address is taken only afterwards.
  LockTemporaryBlock(block, &status);
  return AfterHeader(*block, block);
}

}  // namespace

void* H261AllocPtr(size_t size) {
  const size_t total = sizeof(BlockHeader) + size;
  const bool large = total >= kLargeBlockBytes;
  if (void* block = large ? FromTemporaryMemory(total) : FromFixedMemory(total)) return block;
  return large ? FromFixedMemory(total) : FromTemporaryMemory(total);
}

void* H261AllocPtrClear(size_t size) {
  void* block = H261AllocPtr(size);
  return block ? std::memset(block, 0, size) : nullptr;
}

template <bool kCleared>
void* H261NewPtr(size_t size) {
  const size_t total = sizeof(BlockHeader) + size;
  return AfterHeader(kCleared ? NewSharedClearedFixedBlock(total) : NewSharedFixedBlock(total), nullptr);
}

// The template's body is seen only here, so both forms that callers link to are instantiated here.
template void* H261NewPtr<false>(size_t);
template void* H261NewPtr<true>(size_t);

void H261FreePtr(void* block) {
  if (!block) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  // The header lies inside the block that is about to be unlocked and freed, so the handle is
  // copied out first.
  const Handle temporary = header->temporary;
  if (!temporary) return FreeFixedBlock(header);
  ResultCode status = ResultOK;
  UnlockTemporaryBlock(temporary, &status);
  FreeTemporaryBlock(temporary, &status);
}

}  // namespace ferrolink::h261
