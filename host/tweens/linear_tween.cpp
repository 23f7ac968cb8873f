/*
 * Computes values on a straight line between two stored ends, without a component. A table ties
 * each value type to its size and to the routine that blends it. Reading looks the type up and
 * keeps just the two ends; asking for a value looks it up again and runs the routine over them.
 * Stored bytes are big-endian, and results come out in native order.
 */
#include "host/tweens/linear_tween.h"

#include <algorithm>

namespace ferrolink::host {
namespace {

// A part of the two stored ends, and the place for that part of the value.
struct Field {
  const uint8_t* start;
  const uint8_t* end;
  uint8_t* value;

  // One offset serves all three pointers, since a part is as wide in the value as in the ends.
  Field After(size_t bytes) const { return {start + bytes, end + bytes, value + bytes}; }
};

template <class Number>
Number LoadBig(const uint8_t* from) {
  uint64_t bits = 0;
  // Reading byte by byte needs no alignment. The cast below restores the sign: FF FE becomes
  // 0xFFFE, which is -2 as an int16_t.
  for (size_t i = 0; i < sizeof(Number); ++i) bits = bits << 8 | from[i];
  return static_cast<Number>(bits);
}

// The distance is unsigned and is divided first, so that even the widest numbers cannot overflow.
int64_t Between(int64_t start, int64_t end, TweenProgress progress) {
  const auto from = static_cast<uint64_t>(start), to = static_cast<uint64_t>(end);
  const uint64_t distance = start <= end ? to - from : from - to;
  const uint64_t elapsed = progress.elapsed, duration = progress.duration;
  // From 0 to 10 at 1 of 4: 10 / 4 * 1 = 2, plus (2 * 1 + 2) / 4 = 1, covers 3, so a half rounds
  // towards the end value. At elapsed == duration the whole distance is covered exactly. A
  // duration of zero would divide by zero.
  const uint64_t covered =
      distance / duration * elapsed + (distance % duration * elapsed + duration / 2) / duration;
  return static_cast<int64_t>(start <= end ? from + covered : from - covered);
}

template <class Number, size_t kCount>
void BlendNumbers(Field field, TweenProgress progress) {
  for (size_t i = 0; i < kCount; ++i, field = field.After(sizeof(Number))) {
    const int64_t value = Between(LoadBig<Number>(field.start), LoadBig<Number>(field.end), progress);
    // The result lies between the two ends, so narrowing it back to Number loses nothing.
    StoreNative(field.value, static_cast<Number>(value));
  }
}

// Nothing lies between two modes, so only the colour runs.
void BlendDrawMode(Field field, TweenProgress progress) {
  // The start's mode holds even when the run is complete; the end's mode is not read.
  StoreNative(field.value, LoadBig<TransferMode>(field.start));
  BlendNumbers<uint16_t, 3>(field.After(sizeof(TransferMode)), progress);
}

void BlendFloat(Field field, TweenProgress progress) {
  const double start = LoadBig32(field.start), end = LoadBig32(field.end);
  StoreNative(field.value, static_cast<float>(start + (end - start) * progress.elapsed / progress.duration));
}

struct Blend {
  TweenValueType type;
  // The size of one value; the stored data hold two.
  size_t bytes;
  void (*run)(Field, TweenProgress);
};

template <class Number, size_t kCount = 1>
constexpr Blend Numbers(TweenValueType type) {
  // Size and routine come from the same arguments and so agree: nine Fixed16 make 36 bytes.
  return {type, kCount * sizeof(Number), BlendNumbers<Number, kCount>};
}

constexpr Blend kBlends[] = {
    Numbers<int16_t>(kTweenInt16),
    Numbers<int32_t>(kTweenInt32),
    Numbers<Fixed16>(kTweenFixed),
    Numbers<int16_t, 2>(kTweenPoint),
    Numbers<int16_t, 4>(kTweenRect),
    Numbers<Fixed16, 9>(kTweenMatrix),
    Numbers<uint16_t, 3>(kTweenColor),
    {kTweenDrawMode, sizeof(DrawModeRecord), BlendDrawMode},
    {kTweenFloat, sizeof(float), BlendFloat},
    Numbers<Wide64>(kTweenWide),
    Numbers<Fixed16, 2>(kTweenFixedPoint),
};

const Blend* FindBlend(uint32_t kind) {
  const Blend* found = std::ranges::find(kBlends, kind, &Blend::type);
  return found == std::end(kBlends) ? nullptr : found;
}

}  // namespace

bool LinearTween::Serves(uint32_t kind) { return FindBlend(kind) != nullptr; }

std::optional<LinearTween> LinearTween::Read(TweenValueType type, std::span<const uint8_t> data) {
  const Blend* blend = FindBlend(type);
  // A rectangle takes 8 bytes, so its data need 16. Bytes beyond the two ends are dropped.
  if (!blend || data.size() < 2 * blend->bytes) return std::nullopt;
  return LinearTween(type, data.first(2 * blend->bytes));
}

std::vector<uint8_t> LinearTween::ValueAt(TweenProgress progress) const {
  std::vector<uint8_t> value(ends_.size() / 2);
  // The lookup cannot fail, because only Read makes these objects and it refuses unknown types. It
  // also cut `ends_` to two values, so half its size is one value.
  FindBlend(type_)->run({ends_.data(), ends_.data() + value.size(), value.data()}, progress);
  return value;
}

}  // namespace ferrolink::host
