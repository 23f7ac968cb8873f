// Owners of what the services hand out, for the host and the programs over it.
#pragma once

#include <memory>
#include <span>

#include "host/services.h"

namespace ferrolink::host {

template <auto kRelease>
struct ReleaseWith {
  template <class Pointer>
  void operator()(Pointer pointer) const {
    kRelease(pointer);
  }
};

// Owns a `Pointer` that the service `kRelease` gives back.
template <class Pointer, auto kRelease>
using Unique = std::unique_ptr<std::remove_pointer_t<Pointer>, ReleaseWith<kRelease>>;

template <class Record = uint8_t>
using UniqueBlock = Unique<Record**, FreeMovableBlock>;
using UniqueInstance = Unique<ComponentInstance, ReleaseComponentInstance>;

// Lets a service fill an owner:  OpenComponentChecked(component, Out(instance)). The owner has its value
// once the full expression ends.
template <class Owner>
class Out {
 public:
  explicit Out(Owner& owner) : owner_(owner) {}
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  ~Out() { owner_.reset(value_); }
  operator typename Owner::pointer *() { return &value_; }

 private:
  Owner& owner_;
  typename Owner::pointer value_ = nullptr;
};

// Holds until the next allocation, unless the block is locked.
inline std::span<uint8_t> BytesOf(AnyHandle block) {
  const Handle handle = block;
  return handle && *handle ? std::span(*handle, MovableBlockSize(handle)) : std::span<uint8_t>();
}

// Null when memory is short. The bytes must not lie in a block that can move.
inline UniqueBlock<> BlockOf(std::span<const uint8_t> bytes) {
  UniqueBlock<> block;
  NewMovableBlockFromBytes(bytes.data(), Out(block), bytes.size());
  return block;
}

// Resizes the block to the bytes, which must not lie in a block that can move.
inline ResultCode FillBlock(Handle block, std::span<const uint8_t> bytes) {
  ReallocateMovableBlock(block, bytes.size());
  if (const ResultCode error = LastMemoryError()) return error;
  CopyBytes(bytes.data(), *block, bytes.size());
  return ResultOK;
}

}  // namespace ferrolink::host
