// The books of the memory services. Private to this folder.
#pragma once

#include <memory>
#include <unordered_map>

#include "host/services.h"

namespace ferrolink {

struct MemoryZoneRecord {
  size_t used = 0;
};

}  // namespace ferrolink

namespace ferrolink::host {

inline constexpr size_t kZoneBytes = size_t{1} << 30;

struct Block {
  uint8_t* data = nullptr;  // A movable block's handle is the address of this field.
  size_t size = 0;
  MemoryZone zone = nullptr;
  uint64_t serial = 0;
  uint8_t state = 0;  // `BlockState`
  bool locked_before_nesting = false;
  uint32_t nested_locks = 0;

  // Keeps the bytes that fit. Only a block that may move can grow.
  bool Resize(size_t new_size, bool may_move);
  void Purge();
};

struct Heap {
  MemoryZoneRecord shared_zone;
  MemoryZoneRecord program_zone;
  MemoryZone current_zone = &program_zone;
  ResultCode last_error = ResultOK;
  std::unordered_map<void*, Block> fixed;
  std::unordered_map<Handle, std::unique_ptr<Block>> movable;
  uint64_t next_serial = 0;
  int bad_uses = 0;

  bool strict = false;
  int allocations_until_failure = 0;  // 0 when none is to fail.
  bool failure_injected = false;

  // Notes the outcome of a service for `LastMemoryError`.
  bool Report(bool done) {
    last_error = done ? ResultOK : ErrOutOfMemory;
    return done;
  }
  // The same for a block that is null, freed or was never one.
  void ReportBadBlock(const void* block) {
    last_error = ErrBadBlock;
    if (block) ++bad_uses;
  }
};

Heap& TheHeap();

}  // namespace ferrolink::host
