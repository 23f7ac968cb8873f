/*
 * Reads sprite property values from big-endian atoms into native order, with SpritePropertySize as
 * the measure of a whole value. SpritePropertyAtom turns a short atom into none, and
 * SpriteReadStoredValue writes the default in its place, so for a known property the output is
 * filled either way.
 */
#include "media/sprite/property_values.h"

#include <algorithm>

#include "frame/byte_reader.h"
#include "frame/host_services.h"

namespace ferrolink::sprite {
namespace {

// The bytes must number at least 36, which SpriteReadStoredValue checks before it calls; the
// matrix is copied whole and its byte order then turned in place.
void StoreBigMatrix(Matrix3x3& matrix, ByteSpan bytes) {
  CopyBytes(bytes.data(), &matrix, sizeof matrix);
  FlipMatrixByteOrder(&matrix);
}

// The value that a property has where no atom gives one, in native order.
void SpriteDefaultValue(uint32_t property, uint8_t* value) {
  switch (property) {
    case kPropertyMatrix: CopyBytes(&kIdentityMatrix, value, sizeof kIdentityMatrix); break;
    case kPropertyDrawMode: CopyBytes(&kSpriteDefaultDrawMode, value, sizeof kSpriteDefaultDrawMode); break;
    // Zeros for the rest; an unknown property has size 0, so nothing is written.
    default: std::fill_n(value, SpritePropertySize(property), 0); break;
  }
}

}  // namespace

size_t SpritePropertySize(uint32_t property) {
  switch (property) {
    case kPropertyMatrix: return sizeof(Matrix3x3);
    case kPropertyVisible:
    case kPropertyLayer:
    case kPropertyImage: return sizeof(uint16_t);
    case kPropertyDrawMode: return sizeof(DrawModeRecord);
    case kPropertyActionHandler: return sizeof(uint32_t);
    default: return 0;
  }
}

Atom SpritePropertyAtom(Atom sprite, uint32_t property) {
  const Atom atom = sprite.Child(property);
  return atom.Data().size() >= SpritePropertySize(property) ? atom : Atom{};
}

void SpriteReadStoredValue(Atom atom, uint32_t property, uint8_t* value) {
  const ByteSpan data = atom.Data();
  if (!atom || data.size() < SpritePropertySize(property)) return SpriteDefaultValue(property, value);
  ByteReader in(data);
  switch (property) {
    case kPropertyMatrix: {
      Matrix3x3 matrix;
      StoreBigMatrix(matrix, data);
      CopyBytes(&matrix, value, sizeof matrix);
      break;
    }
    case kPropertyVisible:
    case kPropertyLayer:
    case kPropertyImage: StoreNative(value, in.Big16()); break;
    case kPropertyDrawMode: {
      DrawModeRecord mode;
      mode.mode = in.Big32();
      // Braces evaluate their parts from left to right, so the three reads follow the stored
      // order.
      mode.color = {in.Big16(), in.Big16(), in.Big16()};
      CopyBytes(&mode, value, sizeof mode);
      break;
    }
    case kPropertyActionHandler: StoreNative(value, in.Big32()); break;
    default: break;
  }
}

}  // namespace ferrolink::sprite
