/*
 * Stores the track's variables in an atom container that is made at the first set. Each variable
 * is one atom under the root, found by its ID: a number is the atom's own data, a text is a child
 * atom inside it. The readers tell the two kinds apart by that child and convert when the other
 * kind is asked for. ID 0 is refused throughout.
 */
#include "media/sprite/variables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/atom.h"

namespace ferrolink::sprite {
namespace {

constexpr FourCharTag kVariableAtom = "vari"_tag;
constexpr FourCharTag kTextAtom = "strv"_tag;
constexpr uint32_t kTextId = 1;

// Texts longer than this are cut when read as numbers, so that a reading never walks far.
constexpr size_t kMaxNumberText = 63;

ResultCode MakeContainer(SpriteGlobals& globals) {
  return globals.variables ? ResultOK : CreateAtomContainer(&globals.variables);
}

// The container must exist by now: the setters make it and the readers check for it first.
Atom VariableAtom(SpriteGlobals& globals, uint32_t id) {
  return Atom::Root(globals.variables).ChildWithId(kVariableAtom, id);
}

}  // namespace

ResultCode SpriteSetNumberVariable(SpriteGlobals& globals, uint32_t id, float value) {
  if (id == 0) return ErrBadParameter;
  if (const ResultCode error = MakeContainer(globals)) return error;
  Atom variable = VariableAtom(globals, id);
  if (variable) {
    // A text left inside would make the readers go on treating the variable as a text.
    if (const ResultCode error = RemoveChildAtoms(variable.container, variable.ref)) return error;
  } else if (const ResultCode error =
                 Atom::Root(globals.variables).Insert(kVariableAtom, id, nullptr, 0, &variable)) {
    return error;
  }
  return variable.Replace(&value, sizeof value);
}

ResultCode SpriteSetTextVariable(SpriteGlobals& globals, uint32_t id, ByteSpan text) {
  if (id == 0) return ErrBadParameter;
  if (const ResultCode error = MakeContainer(globals)) return error;
  // The whole atom goes, with any number in it, and a fresh one is made below.
  if (const ResultCode error = VariableAtom(globals, id).Remove()) return error;
  // The text ends at its first zero or at the end of the span: "ab", a zero and "cd" are stored as
  // "ab" and a zero, 3 bytes.
  const size_t length = std::find(text.begin(), text.end(), 0) - text.begin();
  Handle copy = NewMovableBlock(length + 1);
  if (!copy) return LastMemoryError();
  CopyBytes(text.data(), *copy, length);
  (*copy)[length] = 0;
  Atom variable;
  ResultCode error = Atom::Root(globals.variables).Insert(kVariableAtom, id, nullptr, 0, &variable);
  if (!error) {
    // Insert reads through a plain pointer into the block, so the block must not move meanwhile.
    const BlockLock lock(copy);
    error = variable.Insert(kTextAtom, kTextId, *copy, length + 1);
  }
  FreeMovableBlock(copy);
  return error;
}

ResultCode SpriteGetVariable(SpriteGlobals& globals, uint32_t id, float* value) {
  if (id == 0 || !value) return ErrBadParameter;
  *value = 0;
  // With no container the variable reads as 0 without an error; once there is one, an unknown ID
  // is an error, though the value is still 0.
  if (!globals.variables) return ResultOK;
  const Atom variable = VariableAtom(globals, id);
  if (!variable) return ErrAtomNotFound;
  if (CountChildAtoms(variable.container, variable.ref, kTextAtom) == 0) {
    return variable.Read(value, sizeof *value);
  }
  const Atom text = variable.ChildWithId(kTextAtom, kTextId);
  if (!text) return ErrBadParameter;
  // The buffer is cleared and one longer than what is copied, so strtof finds an end. It reads the
  // leading number: "12abc" gives 12.
  char digits[kMaxNumberText + 1] = {};
  const ByteSpan bytes = text.Data();
  CopyBytes(bytes.data(), digits, std::min(bytes.size(), kMaxNumberText));
  *value = std::strtof(digits, nullptr);
  return ResultOK;
}

ResultCode SpriteGetTextVariable(SpriteGlobals& globals, uint32_t id, Handle* text) {
  if (id == 0 || !text) return ErrBadParameter;
  *text = nullptr;
  if (!globals.variables) return ErrAtomNotFound;
  const Atom variable = VariableAtom(globals, id);
  if (!variable) return ErrAtomNotFound;
  if (CountChildAtoms(variable.container, variable.ref, kTextAtom) == 0) {
    float value = 0;
    if (const ResultCode error = variable.Read(&value, sizeof value)) return error;
    char formatted[64];
    SpriteFormatNumber(value, formatted);
    const size_t length = std::strlen(formatted);
    // Cleared and one byte longer than the text, which gives it its ending zero.
    Handle block = NewClearedMovableBlock(length + 1);
    if (!block) return LastMemoryError();
    CopyBytes(formatted, *block, length);
    *text = block;
    return ResultOK;
  }
  const Atom stored = variable.ChildWithId(kTextAtom, kTextId);
  if (!stored) return ErrBadParameter;
  Handle block = NewMovableBlock(0);
  if (!block) return LastMemoryError();
  // The caller gets the block only once it is filled; on failure it is freed here and the answer
  // stays null.
  if (const ResultCode error = CopyAtomDataToBlock(stored.container, stored.ref, block)) {
    FreeMovableBlock(block);
    return error;
  }
  *text = block;
  return ResultOK;
}

void SpriteFormatNumber(float value, char (&text)[64]) {
  const double number = value;
  // The range is tested before the cast, which is undefined for values that do not fit. So
  // 3000000000 is written as "3000000000.000", and negative zero as "0".
  const bool whole = std::isfinite(number) && number >= INT32_MIN && number <= INT32_MAX &&
                     number == static_cast<double>(static_cast<int32_t>(number));
  if (whole) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(std::lround(number)));
  } else {
    // Even the largest float, with 39 digits, a sign, the point and three decimals, takes 44
    // characters and fits.
    std::snprintf(text, sizeof text, "%5.3f", number);
  }
}

}  // namespace ferrolink::sprite
