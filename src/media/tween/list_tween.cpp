// The atom list tween: stored values that take turns, each for an equal share of the way.
#include <algorithm>

#include "media/tween/stored_values.h"
#include "media/tween/tweener.h"

namespace ferrolink::tween {
namespace {

// The list atom lies in the kept container, so the two are set together by `Initialize` and
// cleared together by `Reset`.
struct ListTweenGlobals {
  AtomContainer container;
  Atom list;
  int16_t count;
  FourCharTag atom_type;
  uint32_t value_type;
};

ResultCode Initialize(ListTweenGlobals& globals, Atom, Atom data) {
  if (const ResultCode error = KeepDataAtom(data, globals.container, globals.list)) return error;
  const Atom atom_type = globals.list.Child(kListAtomTypeAtom);
  const Atom value_type = globals.list.Child(kListValueTypeAtom);
  if (!atom_type || !value_type) return ErrBadParameter;
  if (const ResultCode error = atom_type.ReadBigEndian(globals.atom_type)) return error;
  if (const ResultCode error = value_type.ReadBigEndian(globals.value_type)) return error;
  // Children of other types, such as the two type atoms, stay out of the count, which sets how
  // wide a share is.
  globals.count = CountChildAtoms(globals.container, globals.list.ref, globals.atom_type);
  return ResultOK;
}

// A share includes its end, and one unit more for a position that was rounded up.
int16_t IndexAt(Fixed16 position, int16_t count) {
  constexpr Fixed16 kSlack = 1;
  // With 4 values, position 0.5 gives 2.0 shares; less the slack and rounded up that is index 2,
  // the end of the second share. Position 0 comes to 0 and is raised to 1.
  const Wide64 shares = FixedProduct(position, IntegerToFixed(count));
  return static_cast<int16_t>(
      std::clamp<Wide64>(DivideRoundingUp<Wide64>(shares - kSlack, kFixedOne), 1, INT16_MAX));
}

ResultCode ComputeTweenValue(ListTweenGlobals& globals, TweenRecord& record) {
  // An empty list has a count of 0, which still gives index 1, so the lookup finds no atom and the
  // call fails.
  const Atom atom = globals.list.Child(globals.atom_type, IndexAt(record.position, globals.count));
  if (!atom) return ErrAtomNotFound;
  const ByteSpan stored = atom.Data();
  const TemporaryBlock<> value(stored.size());
  if (!value) return LastMemoryError();
  // The byte order is changed in a copy, because the stored value stays big-endian for the next
  // time it is asked for.
  std::ranges::copy(stored, value.Get());
  if (!MakeValueNative(TweenValueType{globals.value_type}, {value.Get(), stored.size()}))
    return ErrBadParameter;
  record.Send(value.Get(), stored.size());
  return ResultOK;
}

void Reset(ListTweenGlobals& globals) {
  DropDataAtom(globals.container);
  globals = {};
}

}  // namespace

FERROLINK_EXPORT Slot ListTweenComponentDispatch(ComponentCallBlock* call, void* storage) {
  return DispatchTweener<ListTweenGlobals>(call, storage);
}

}  // namespace ferrolink::tween
