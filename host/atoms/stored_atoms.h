// The bounded reader under the atom services. Private to this folder.
#pragma once

#include <optional>
#include <span>

#include "host/services.h"

namespace ferrolink::host {

// Offsets in an atom's header.
inline constexpr size_t kAtomSizeAt = 0;
inline constexpr size_t kAtomTypeAt = 4;
inline constexpr size_t kAtomIdAt = 8;
inline constexpr size_t kAtomChildCountAt = 14;

inline constexpr int32_t kRootAtomId = 1;

// An atom whose whole extent is known to lie in its container. It holds until the container moves.
class AtomView {
 public:
  AtomView() = default;

  // The root for `kRootAtom`. Any other reference is only known to be in bounds, not to be a true atom.
  static ResultCode Open(AtomContainer container, AtomRef reference, AtomView& atom);

  AtomRef Ref() const { return static_cast<AtomRef>(start_); }
  uint32_t Start() const { return start_; }
  uint32_t ContentStart() const { return start_ + kAtomHeaderBytes; }
  uint32_t End() const { return end_; }
  FourCharTag Type() const { return LoadBig32(container_ + start_ + kAtomTypeAt); }
  int32_t Id() const { return static_cast<int32_t>(LoadBig32(container_ + start_ + kAtomIdAt)); }
  int ChildCount() const { return LoadBig16(container_ + start_ + kAtomChildCountAt); }
  bool Is(FourCharTag type) const { return type == kAnyAtomType || type == Type(); }

  std::span<const uint8_t> Whole() const { return {container_ + start_, container_ + end_}; }
  std::span<const uint8_t> Content() const { return Whole().subspan(kAtomHeaderBytes); }

  // The atom at an offset of the container, when all of it lies in this one's content.
  std::optional<AtomView> Inner(uint32_t start) const {
    if (start < ContentStart() || start > end_ - kAtomHeaderBytes) return std::nullopt;
    const uint32_t size = LoadBig32(container_ + start + kAtomSizeAt);
    if (size < kAtomHeaderBytes || size > end_ - start) return std::nullopt;
    return AtomView(container_, start, start + size);
  }

  // Visits the children in order until `visit` answers true. False when the way there is damaged: children
  // must fill their parent exactly.
  template <class Visit>
  bool VisitChildren(Visit visit) const {
    uint32_t next = ContentStart();
    for (int left = ChildCount(); left > 0; --left) {
      const std::optional<AtomView> child = Inner(next);
      if (!child || (left == 1) != (child->End() == end_)) return false;
      if (visit(*child)) break;
      next = child->End();
    }
    return true;
  }

  // Checks every atom below this one.
  bool IsSound() const;

 private:
  AtomView(const uint8_t* container, uint32_t start, uint32_t end)
      : container_(container), start_(start), end_(end) {}

  const uint8_t* container_ = nullptr;
  uint32_t start_ = 0;
  uint32_t end_ = 0;
};

// Fills in a header that holds zeros.
inline void StoreAtomHeader(uint8_t* header, FourCharTag type, int32_t id, size_t children, size_t content) {
  StoreBig32(header + kAtomSizeAt, static_cast<uint32_t>(kAtomHeaderBytes + content));
  StoreBig32(header + kAtomTypeAt, type);
  StoreBig32(header + kAtomIdAt, static_cast<uint32_t>(id));
  StoreBig16(header + kAtomChildCountAt, static_cast<uint16_t>(children));
}

}  // namespace ferrolink::host
