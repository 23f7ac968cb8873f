#include "host/atoms/builder.h"

#include <algorithm>

#include "host/atoms/stored_atoms.h"

namespace ferrolink::host {
namespace {

std::vector<uint8_t> BigEndianWords(const std::vector<int64_t>& values, int bits) {
  std::vector<uint8_t> bytes;
  for (const int64_t value : values) {
    for (int shift = bits - 8; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  return bytes;
}

std::vector<uint8_t> AfterZeros(size_t zeros, const std::vector<uint8_t>& content) {
  std::vector<uint8_t> bytes(zeros + content.size());
  std::ranges::copy(content, bytes.data() + zeros);
  return bytes;
}

StoredAtom Store(FourCharTag type, uint32_t id, size_t children, const std::vector<uint8_t>& content) {
  StoredAtom atom = {AfterZeros(kAtomHeaderBytes, content)};
  StoreAtomHeader(atom.bytes.data(), type, static_cast<int32_t>(id), children, content.size());
  return atom;
}

}  // namespace

StoredAtom Leaf(FourCharTag type, uint32_t id, const std::vector<uint8_t>& data) {
  return Store(type, id, 0, data);
}

StoredAtom Parent(FourCharTag type, uint32_t id, const std::vector<StoredAtom>& children) {
  std::vector<uint8_t> content;
  for (const auto& [bytes] : children) content.insert(content.end(), bytes.begin(), bytes.end());
  return Store(type, id, children.size(), content);
}

std::vector<uint8_t> StoredContainer(const std::vector<StoredAtom>& atoms) {
  return AfterZeros(kAtomContainerHeaderBytes, Parent(kRootAtomType, kRootAtomId, atoms).bytes);
}

UniqueAtomContainer NewContainer(const std::vector<StoredAtom>& atoms) {
  return UniqueAtomContainer(BlockOf(StoredContainer(atoms)).release());
}

std::vector<uint8_t> BigEndian16(const std::vector<int64_t>& values) { return BigEndianWords(values, 16); }
std::vector<uint8_t> BigEndian32(const std::vector<int64_t>& values) { return BigEndianWords(values, 32); }

std::vector<uint8_t> BigEndian(const Matrix3x3& matrix) {
  const auto& [a, b, u, c, d, v, tx, ty, w] = matrix;
  return BigEndian32({a, b, u, c, d, v, tx, ty, w});
}

}  // namespace ferrolink::host
