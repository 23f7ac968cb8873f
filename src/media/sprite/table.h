// A growable list of plain records in a movable block. Record references hold until the list changes.
#pragma once

#include <algorithm>
#include <type_traits>

#include "frame/guards.h"

namespace ferrolink::sprite {

template <class Record>
struct Table {
  static_assert(std::is_trivially_copyable_v<Record>, "Records are moved as bytes");

  Handle block;  // Null while the list has never held a record.

  size_t Count() const { return block ? MovableBlockSize(block) / sizeof(Record) : 0; }
  Record* Data() const { return block ? reinterpret_cast<Record*>(*block) : nullptr; }
  Record& operator[](size_t index) const { return Data()[index]; }

  // New records are cleared. The block stays locked between changes, so that records keep their place.
  ResultCode Resize(size_t count) {
    const size_t old_count = Count();
    if (!block) {
      block = NewClearedMovableBlock(count * sizeof(Record));
      if (!block) return LastMemoryError();
      LockMovableBlock(block);
      return ResultOK;
    }
    UnlockMovableBlock(block);
    const ResultCode error = ResizeBlock(block, count * sizeof(Record));
    LockMovableBlock(block);
    if (error) return error;
    if (count > old_count) std::fill(Data() + old_count, Data() + count, Record{});
    return ResultOK;
  }

  ResultCode Append(const Record& record) {
    const Record copy = record;  // The record may lie in the block.
    const size_t count = Count();
    if (const ResultCode error = Resize(count + 1)) return error;
    (*this)[count] = copy;
    return ResultOK;
  }

  // Later records move down.
  void Erase(size_t index) {
    const size_t count = Count();
    if (index >= count) return;
    CopyBytesOverlapSafe(Data() + index + 1, Data() + index, (count - index - 1) * sizeof(Record));
    UnlockMovableBlock(block);
    ResizeMovableBlock(block, (count - 1) * sizeof(Record));
    LockMovableBlock(block);
  }

  void Free() { FreeBlock(block); }
};

}  // namespace ferrolink::sprite
