// A way through an atom container that does not stumble over what is absent:
//   const Atom images = Atom::Root(sample).Child("dflt"_tag).Child("imct"_tag);
#pragma once

#include "frame/byte_reader.h"
#include "frame/host_services.h"

namespace ferrolink {

// An atom, or none. Like its `AtomRef`, it holds until the container changes before it.
struct Atom {
  AtomContainer container = nullptr;
  AtomRef ref = kRootAtom;

  static Atom Root(AtomContainer container) { return {container, kRootAtom}; }
  explicit operator bool() const { return container != nullptr; }

  Atom Child(FourCharTag type, int16_t index = 1) const {
    return Found(container ? LocateChildAtomByIndex(container, ref, type, index, nullptr) : kNoAtom);
  }

  Atom ChildWithId(FourCharTag type, uint32_t id) const {
    return Found(container ? LocateChildAtomById(container, ref, type, static_cast<int32_t>(id), nullptr)
                           : kNoAtom);
  }

  // Calls `visit(child, id)` for the children of one type, in one pass. Answers the first failure, its own
  // at damage or that of `visit`, which may change what lies within the child.
  template <class Visit>
  ResultCode ForEachChild(FourCharTag type, Visit visit) const {
    for (AtomRef child = kNoAtom; container;) {
      if (const ResultCode error = NextChildAtomAnyType(container, ref, child, &child)) return error;
      if (child == kNoAtom) break;
      FourCharTag child_type = 0;
      int32_t id = 0;
      AtomTypeAndId(container, child, &child_type, &id);
      if (child_type != type) continue;
      if (const ResultCode error = visit(Found(child), static_cast<uint32_t>(id))) return error;
    }
    return ResultOK;
  }

  // Empty for what is not a leaf. The bytes hold while the container stays in place.
  ByteSpan Data() const {
    int32_t size = 0;
    const uint8_t* data = nullptr;
    if (container) AtomDataPointer(container, ref, &size, &data);
    return {data, static_cast<size_t>(size)};
  }

  // Both leave the destination as it is when the atom is absent, and when they fail because it is too short.
  ResultCode Read(void* destination, size_t size) const {
    return container ? CopyAtomBytes(container, ref, false, size, destination, nullptr) : ResultOK;
  }

  template <class Number>
  ResultCode ReadBigEndian(Number& number) const {
    uint8_t bytes[sizeof number];
    if (const ResultCode error = Read(bytes, sizeof bytes); error || !container) return error;
    std::make_unsigned_t<Number> value = 0;
    for (const uint8_t byte : bytes) value = value << 8 | byte;
    number = static_cast<Number>(value);
    return ResultOK;
  }

  // Adds a child, as the first of its type.
  ResultCode Insert(FourCharTag type, uint32_t id, const void* data = nullptr, size_t size = 0,
                    Atom* child = nullptr) const {
    AtomRef inserted = kNoAtom;
    const ResultCode error =
        InsertChildAtom(container, ref, type, static_cast<int32_t>(id), 1, size, data, &inserted);
    if (child) *child = Found(inserted);
    return error;
  }

  ResultCode Replace(const void* data, size_t size) const {
    return ReplaceAtomData(container, ref, size, data);
  }

  ResultCode Remove() const { return container ? RemoveAtom(container, ref) : ResultOK; }

 private:
  Atom Found(AtomRef child) const { return child == kNoAtom ? Atom{} : Atom{container, child}; }
};

}  // namespace ferrolink
