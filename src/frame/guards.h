// Scope guards over the host's memory services.
#pragma once

#include "frame/host_services.h"

namespace ferrolink {

// Runs a step when the scope ends:  const AtScopeEnd restore([&] { SelectResourceFile(saved); });
template <class Step>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Step step) : step_(step) {}
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;
  ~AtScopeEnd() { step_(); }

 private:
  Step step_;
};

// Keeps a movable block in place, then gives it back the state that it had.
class BlockLock {
 public:
  explicit BlockLock(AnyHandle block) : block_(block), state_(MovableBlockState(block)) {
    LockMovableBlock(block_);
  }
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;
  ~BlockLock() { RestoreMovableBlockState(block_, state_); }

 private:
  Handle block_;
  uint8_t state_;
};

// Allocates in the shared zone for a component that serves all applications, so that what its instances
// share outlives the application that happened to open the first.
class SharedZoneScope {
 public:
  explicit SharedZoneScope(ComponentInstance self) : saved_(CurrentMemoryZone()) {
    if (!ComponentUsesLocalHeap(self)) SelectMemoryZone(SharedMemoryZone());
  }
  SharedZoneScope(const SharedZoneScope&) = delete;
  SharedZoneScope& operator=(const SharedZoneScope&) = delete;
  ~SharedZoneScope() { SelectMemoryZone(saved_); }

 private:
  MemoryZone saved_;
};

// Owns a movable block of `Record`s, or none, until the scope ends or it is handed on.
template <class Record = uint8_t>
class OwnedBlock {
 public:
  OwnedBlock() = default;
  explicit OwnedBlock(AnyHandle block) : block_(HandleOf<Record>(block)) {}
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  ~OwnedBlock() {
    if (block_) FreeMovableBlock(block_);
  }

  explicit operator bool() const { return block_ != nullptr; }
  Record** Get() const { return block_; }
  Record*** Out() { return &block_; }  // For the service that fills an empty guard.
  Record** Release() { return std::exchange(block_, nullptr); }

 private:
  Record** block_ = nullptr;
};

// A fixed block of `count` elements, not cleared, for the length of a scope. False when memory is short.
template <class Element = uint8_t>
class TemporaryBlock {
 public:
  explicit TemporaryBlock(size_t count)
      : data_(static_cast<Element*>(
            NewFixedBlock(count <= SIZE_MAX / sizeof(Element) ? count * sizeof(Element) : SIZE_MAX))) {}
  TemporaryBlock(const TemporaryBlock&) = delete;
  TemporaryBlock& operator=(const TemporaryBlock&) = delete;
  ~TemporaryBlock() {
    if (data_) FreeFixedBlock(data_);
  }

  explicit operator bool() const { return data_ != nullptr; }
  Element* Get() const { return data_; }

 private:
  Element* data_;
};

// Frees the block in a field, when there is one, and clears the field.
template <class Record>
void FreeBlock(Record**& block) {
  if (block) FreeMovableBlock(std::exchange(block, nullptr));
}

// `ResizeMovableBlock` with its status.
inline ResultCode ResizeBlock(AnyHandle block, size_t size) {
  ResizeMovableBlock(block, size);
  return LastMemoryError();
}

}  // namespace ferrolink
