/*
 * Turns stored big-endian values into native ones, with MakeValueNative choosing the conversion by
 * type. Plain words have their bytes reversed, and matrices, draw modes and wide values go through
 * a host service. The helpers check the length before they write, so a false answer leaves the
 * bytes unchanged.
 */
#include "media/tween/stored_values.h"

#include <algorithm>

#include "frame/host_services.h"

namespace ferrolink::tween {
namespace {

template <class Word>
bool FlipWords(std::span<uint8_t> value, size_t count) {
  if (value.size() < count * sizeof(Word)) return false;
  for (size_t i = 0; i < count; ++i) std::ranges::reverse(value.subspan(i * sizeof(Word), sizeof(Word)));
  return true;
}

template <class Record, class Service>
bool FlipByHost(std::span<uint8_t> value, Service flip) {
  if (value.size() < sizeof(Record)) return false;
  auto record = LoadNative<Record>(value.data());
  flip(&record);
  StoreNative(value.data(), record);
  return true;
}

// A region is 16-bit words throughout, and the first says how many bytes they take.
bool FlipRegion(std::span<uint8_t> value) {
  if (value.size() < sizeof(uint16_t)) return false;
  const size_t size = LoadBig16(value.data());
  // A size below that of a RegionRecord has only its own word turned. Otherwise the words of the
  // whole region are turned, so a size of 40 makes 20 of them.
  return size <= value.size() && FlipWords<uint16_t>(value, size < sizeof(RegionRecord) ? 1 : size / 2);
}

// The four bytes are read as an integer, not as a float's bit pattern: a stored big-endian 3
// becomes 3.0.
bool MakeFloat(std::span<uint8_t> value) {
  if (value.size() < sizeof(float)) return false;
  StoreNative(value.data(), static_cast<float>(LoadBig32(value.data())));
  return true;
}

}  // namespace

bool MakeValueNative(TweenValueType type, std::span<uint8_t> value) {
  switch (type) {
    case kTweenInt16: return FlipWords<uint16_t>(value, 1);
    case kTweenInt32:
    case kTweenFixed: return FlipWords<uint32_t>(value, 1);
    case kTweenPoint: return FlipWords<uint16_t>(value, 2);
    case kTweenRect: return FlipWords<uint16_t>(value, 4);
    case kTweenRegion: return FlipRegion(value);
    case kTweenMatrix: return FlipByHost<Matrix3x3>(value, FlipMatrixByteOrder);
    case kTweenColor: return FlipWords<uint16_t>(value, 3);
    case kTweenDrawMode: return FlipByHost<DrawModeRecord>(value, FlipRecordByteOrder);
    case kTweenFloat: return MakeFloat(value);
    case kTweenWide: return FlipByHost<Wide64>(value, ConvertWideValue);
    case kTweenFixedPoint: return FlipWords<uint32_t>(value, 2);
  }
  return false;
}

}  // namespace ferrolink::tween
