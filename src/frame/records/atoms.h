// Atom containers: trees of typed atoms whose memory is their stored, big-endian form.
#pragma once

#include "frame/records/byte_order.h"
#include "frame/records/handles.h"

namespace ferrolink {

// The reading services take any pointer to a data pointer, so a sample can be read in place once
// `HoldsAtomContainer` has passed it. The writing services need a movable block.
using AtomContainer = Handle;

// An atom's offset in its container, so a change before the atom invalidates it.
using AtomRef = int32_t;
inline constexpr AtomRef kRootAtom = 0;  // As a parent.
inline constexpr AtomRef kNoAtom = 0;    // As the answer of a search.
inline constexpr FourCharTag kAnyAtomType = 0;

// For `InsertChildAtom`: the lowest ID from 1 that is free, and the place after all other children.
inline constexpr int32_t kAnyFreeAtomId = 0;
inline constexpr int16_t kAfterLastAtom = 0;

// The atoms at the root of a `LoadComponentResourceList`.
inline constexpr FourCharTag kComponentAtomType = "comp"_tag;

// A `SerializedAtomContainer` is a header of zeros and then the root atom. An atom is
//   u32 size with this header, type, u32 ID, u16 0, u16 number of children, u32 0
// and then its data or its children.
inline constexpr size_t kAtomContainerHeaderBytes = 12;
inline constexpr size_t kAtomHeaderBytes = 20;
inline constexpr FourCharTag kRootAtomType = "yorv"_tag;

// Whether the root lies within the `size` bytes at `data`. The services check all the rest against it.
inline bool HoldsAtomContainer(const uint8_t* data, size_t size) {
  if (!data || size < kAtomContainerHeaderBytes + kAtomHeaderBytes) return false;
  const uint32_t root_size = LoadBig32(data + kAtomContainerHeaderBytes);
  return root_size >= kAtomHeaderBytes && root_size <= size - kAtomContainerHeaderBytes;
}

}  // namespace ferrolink
