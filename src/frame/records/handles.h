// References to things that the host owns.
#pragma once

#include "frame/records/numbers.h"

namespace ferrolink {

// A movable block, reached through its master pointer. Unless the block is locked, `*handle` holds only
// until the next call that may allocate; it is null once the block has been purged.
using Handle = uint8_t**;

// Lets a memory service take a handle of any record type.
class AnyHandle {
 public:
  AnyHandle() = default;
  AnyHandle(std::nullptr_t) {}
  template <class Record>
  AnyHandle(Record** handle) : handle_(static_cast<Handle>(static_cast<void*>(handle))) {}
  operator Handle() const { return handle_; }

 private:
  Handle handle_ = nullptr;
};

template <class Record>
Record** HandleOf(AnyHandle handle) {
  return reinterpret_cast<Record**>(static_cast<Handle>(handle));
}

// The bits of `MovableBlockState`.
enum BlockState : uint8_t { kBlockPurgeable = 0x40, kBlockLocked = 0x80 };

using MemoryZone = struct MemoryZoneRecord*;
using LockObject = struct LockObjectRecord*;
using Movie = struct MovieRecord*;
using Track = struct TrackRecord*;
using Media = struct MediaRecord*;
using UserData = struct UserDataRecord*;
using TimeBase = struct TimeBaseRecord*;
using SpriteWorld = struct SpriteWorldRecord*;
using Sprite = struct SpriteEngineRecord*;
using TweenRunner = struct TweenRunnerRecord*;

using ResourceFile = int16_t;
inline constexpr ResourceFile kNoResourceFile = -1;

}  // namespace ferrolink
