// Writes a container in one expression:
//   StoredContainer({Parent("sprt"_tag, 1, {Leaf(4, 1, BigEndian16({1})), Leaf(1, 1, BigEndian(matrix))})})
#pragma once

#include <vector>

#include "host/owners.h"

namespace ferrolink::host {

using UniqueAtomContainer = Unique<AtomContainer, DestroyAtomContainer>;

// An atom with all that is below it, as stored.
struct StoredAtom {
  std::vector<uint8_t> bytes;
};

// IDs are taken as they stand, and a parent has at most 65535 children.
StoredAtom Leaf(FourCharTag type, uint32_t id, const std::vector<uint8_t>& data = {});
StoredAtom Parent(FourCharTag type, uint32_t id, const std::vector<StoredAtom>& children);
std::vector<uint8_t> StoredContainer(const std::vector<StoredAtom>& atoms);

// The same in a movable block. Null when memory is short.
UniqueAtomContainer NewContainer(const std::vector<StoredAtom>& atoms);

// The data of leaves. The values may be signed or not; their low bits are stored.
std::vector<uint8_t> BigEndian16(const std::vector<int64_t>& values);
std::vector<uint8_t> BigEndian32(const std::vector<int64_t>& values);
std::vector<uint8_t> BigEndian(const Matrix3x3& matrix);

}  // namespace ferrolink::host
