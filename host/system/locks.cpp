#include <memory>
#include <mutex>

#include "host/services.h"

namespace ferrolink {

struct LockObjectRecord {
  std::recursive_mutex mutex;
};

namespace host {

// In a fixed block, so that it is counted, and can be refused, like a component's other memory.
LockObject CreateLockObject() {
  void* block = NewFixedBlock(sizeof(LockObjectRecord));
  return block ? new (block) LockObjectRecord : nullptr;
}

void DestroyLockObject(LockObject lock) {
  if (lock) std::destroy_at(lock);
  FreeFixedBlock(lock);
}

void AcquireLockObject(LockObject lock) {
  if (lock) lock->mutex.lock();
}

void ReleaseLockObject(LockObject lock) {
  if (lock) lock->mutex.unlock();
}

}  // namespace host
}  // namespace ferrolink
