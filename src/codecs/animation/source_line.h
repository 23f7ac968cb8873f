// A line of source pixels seen as units, and the searches that the encoders make in it.
#pragma once

#include <bit>

#include "codecs/animation/line_encoders.h"
#include "frame/pixel_formats.h"
#include "frame/pixel_rows.h"

namespace ferrolink::animation {

// `Value` is a native load of a source unit, and `kCodedBits` are those of it that a frame keeps.
template <class Integer, Integer kBits, int kUnitDepth>
struct SourceUnit {
  using Value = Integer;
  static constexpr Value kCodedBits = kBits;
  static constexpr int kDepth = kUnitDepth;
  static constexpr bool kIsColor = kDepth >= 16;
  static constexpr int kCodedBytes = UnitBytes(kDepth);  // The last ones of the value.
};
using Source1 = SourceUnit<uint16_t, 0xFFFF, 1>;
using SourceIndexes = SourceUnit<uint32_t, 0xFFFFFFFF, 8>;
using Source16 = SourceUnit<uint16_t, Swap16(0x7FFF), 16>;
using Source24 = SourceUnit<uint32_t, Swap32(0x00FFFFFF), 24>;
using Source32 = SourceUnit<uint32_t, 0xFFFFFFFF, 32>;

inline uint32_t RLEColorDistance(uint16_t a, uint16_t b, const RLESquaresTable& squares) {
  const Color555 x = To16::To555(a), y = To16::To555(b);
  return SquareOf(Red5(x) - Red5(y), squares) + SquareOf(Green5(x) - Green5(y), squares) +
         SquareOf(Blue5(x) - Blue5(y), squares);
}

// Serves 24 bits too, where both alphas have been cleared.
inline uint32_t RLEColorDistance(uint32_t a, uint32_t b, const RLESquaresTable& squares) {
  const Color8 x = To32::ToColor(a), y = To32::ToColor(b);
  return SquareOf(x.alpha - y.alpha, squares) + SquareOf(x.red - y.red, squares) +
         SquareOf(x.green - y.green, squares) + SquareOf(x.blue - y.blue, squares);
}

template <class Unit>
class SourceLine {
 public:
  using Value = typename Unit::Value;

  SourceLine(const EncoderSettings& settings, const uint8_t* pixels)
      : pixels_(pixels),
        squares_(settings.squares),
        whole_units_(settings.shape.WholeUnits()),
        tail_bits_(settings.shape.TailBits()) {}

  // Bits beyond the width read as 0.
  Value operator[](int x) const {
    if (Unit::kIsColor || x < whole_units_) return LoadNative<Value>(At(x)) & Unit::kCodedBits;
    Value tail = 0;
    CopyLeadingBits(reinterpret_cast<uint8_t*>(&tail), At(x), tail_bits_ % (8 * sizeof(Value)));
    return tail;
  }

  // The first place from `x` on, or else `end`, where "this unit is within `limit` of the other line's unit
  // `shift` places further right" is `kClose`.
  template <bool kClose>
  int Find(int x, int end, const SourceLine& other, int shift, uint32_t limit) const {
    if (!Unit::kIsColor || limit == 0) {
      x = SkipVectors<kClose>(x, std::min(end, whole_units_ - shift), other.At(shift));
    }
    while (x < end && Close((*this)[x], other[x + shift], limit) != kClose) ++x;
    return x;
  }

  // The end of the units from `x` on that are within `limit` of the one at `x`.
  int EndOfRun(int x, int end, uint32_t limit) const {
    if (!Unit::kIsColor || limit == 0) return Find<false>(x, end - 1, *this, 1, 0) + 1;
    const Value first = (*this)[x];
    while (++x < end && Close(first, (*this)[x], limit)) continue;
    return x;
  }

  // Writes units as a frame holds them.
  uint8_t* WriteCoded(uint8_t* out, int x, int count) const {
    const int end = x + count;
    if constexpr (Unit::kCodedBits == Value(~Value{0})) {
      const int whole = std::min(end, whole_units_) - x;
      CopyPixels(out, At(x), whole * sizeof(Value));
      out += whole * sizeof(Value);
      x += whole;
    }
    for (; x < end; ++x, out += Unit::kCodedBytes) {
      const Value unit = (*this)[x] >> 8 * (sizeof(Value) - Unit::kCodedBytes);
      std::memcpy(out, &unit, Unit::kCodedBytes);
    }
    return out;
  }

  // Stores units, as they were read, into another line of pixels.
  void WriteBack(uint8_t* line, int x, int end) const {
    for (; x < std::min(end, whole_units_); ++x) StoreNative(line + x * sizeof(Value), (*this)[x]);
    if (x < end) CopyLeadingBits(line + x * sizeof(Value), At(x), tail_bits_);
  }

 private:
  const uint8_t* At(int x) const { return pixels_ + x * sizeof(Value); }

  bool Close(Value a, Value b, uint32_t limit) const {
    if constexpr (Unit::kIsColor) return a == b || (limit != 0 && RLEColorDistance(a, b, *squares_) <= limit);
    return a == b;
  }

  // The exact search, two vectors at a time: stops at what it looks for, or where less than that is left.
  template <bool kEqual>
  int SkipVectors(int x, int end, const uint8_t* other) const {
    constexpr int kPerVector = kVectorBytes / sizeof(Value);
    const auto equal_bytes = [&](int at) -> uint32_t {
      const __m128i a = _mm_and_si128(LoadVector(At(at)), Replicate(Unit::kCodedBits));
      const __m128i b = _mm_and_si128(LoadVector(other + at * sizeof(Value)), Replicate(Unit::kCodedBits));
      return _mm_movemask_epi8(sizeof(Value) == 2 ? _mm_cmpeq_epi16(a, b) : _mm_cmpeq_epi32(a, b));
    };
    for (; x + 2 * kPerVector <= end; x += 2 * kPerVector) {
      const uint32_t equal = equal_bytes(x) | equal_bytes(x + kPerVector) << kVectorBytes;
      if (const uint32_t found = kEqual ? equal : ~equal) return x + std::countr_zero(found) / sizeof(Value);
    }
    return x;
  }

  const uint8_t* pixels_;
  const RLESquaresTable* squares_;
  int whole_units_;
  size_t tail_bits_;
};

}  // namespace ferrolink::animation
