// Atom containers for tests: the host's builder, and ways to look into the result.
#pragma once

#include "host/atoms/builder.h"
#include "tests/support/bytes.h"

namespace ferrolink::test {

using host::BigEndian, host::BigEndian16, host::BigEndian32;
using host::Leaf, host::NewContainer, host::Parent, host::StoredAtom, host::StoredContainer;

// A matrix that moves by whole pixels, as sprite and tween atoms carry one.
inline Matrix3x3 Translation(int x, int y) {
  Matrix3x3 matrix = kIdentityMatrix;
  matrix.tx = x * kFixedOne;
  matrix.ty = y * kFixedOne;
  return matrix;
}

struct AtomName {
  FourCharTag type;
  uint32_t id = 1;
};

// The atom at the end of a way down from the root, or `kNoAtom`:  FindAtom(sample, {{"sprt"_tag, 7}, {4}}).
inline AtomRef FindAtom(AtomContainer container, std::initializer_list<AtomName> path) {
  AtomRef atom = kRootAtom;
  for (const auto& [type, id] : path) {
    atom = host::LocateChildAtomById(container, atom, type, static_cast<int32_t>(id), nullptr);
    if (atom == kNoAtom) break;
  }
  return atom;
}

// Empty for what is not a leaf.
inline Bytes AtomData(AtomContainer container, AtomRef atom) {
  int32_t size = 0;
  const uint8_t* data = nullptr;
  host::AtomDataPointer(container, atom, &size, &data);
  return {data, data + size};
}

// To compare with a `StoredContainer`.
inline Bytes ContainerBytes(AtomContainer container) {
  const std::span<const uint8_t> bytes = host::BytesOf(container);
  return {bytes.begin(), bytes.end()};
}

}  // namespace ferrolink::test
