// The steps that Open and Close have in common across the components.
#pragma once

#include "frame/component_calls.h"

namespace ferrolink {

// Allocates the storage zero-filled and attaches it, so that the Close which follows a failed Open frees
// it. Null when memory is short; `LastMemoryError` then has the status.
template <class Storage>
Storage* NewInstanceStorage(ComponentInstance self) {
  static_assert(std::is_trivially_destructible_v<Storage>, "Storage is a plain record");
  auto* storage = static_cast<Storage*>(NewClearedFixedBlock(sizeof(Storage)));
  if (storage) SetInstanceStorage(self, storage);
  return storage;
}

// Opens a host component and makes `self` its target.
inline ResultCode OpenDelegate(FourCharTag type, FourCharTag subtype, ComponentInstance self,
                               ComponentInstance& delegate) {
  if (const ResultCode error = OpenFirstComponentChecked(type, subtype, &delegate)) return error;
  ComponentAssignTargetCall(delegate, self);
  return ResultOK;
}

inline ResultCode OpenBaseDecompressor(ComponentInstance self, ComponentInstance& delegate) {
  return OpenDelegate(kImageDecompressorType, kBaseDecompressorSubtype, self, delegate);
}

// Closes the instance, when there is one, and forgets it.
inline void ReleaseInstance(ComponentInstance& instance) {
  if (instance) ReleaseComponentInstance(std::exchange(instance, nullptr));
}

// The registration that the instance was opened from, for entry functions that serve several.
inline ComponentDescription OwnDescription(ComponentInstance self) {
  ComponentDescription description = {};
  DescribeComponent(self, &description, nullptr, nullptr, nullptr);
  return description;
}

inline bool IsLastInstance(ComponentInstance self) { return CountOpenInstances(self) == 1; }

}  // namespace ferrolink
