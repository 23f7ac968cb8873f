// The number formats and four-character tags of the platform.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace ferrolink {

using std::int16_t, std::int32_t, std::int64_t, std::int8_t;
using std::ptrdiff_t, std::size_t;
using std::uint16_t, std::uint32_t, std::uint64_t, std::uint8_t;

using Fixed16 = int32_t;    // 16.16
using UFixed16 = uint32_t;  // 16.16, for sample rates
using Fixed8 = int16_t;     // 8.8, for volumes
using Fract30 = int32_t;    // 2.30
using Wide64 = int64_t;

inline constexpr Fixed16 kFixedOne = 0x10000;
inline constexpr Fixed8 kFixed8One = 0x100;
inline constexpr Fract30 kFractOne = 0x40000000;

// Four characters, the first in the most significant byte.
using FourCharTag = uint32_t;

namespace detail {
void ATagHasFourCharacters();  // Never defined: naming it stops the compiler.
}

consteval FourCharTag operator""_tag(const char* text, size_t length) {
  if (length != 4) detail::ATagHasFourCharacters();
  FourCharTag tag = 0;
  for (size_t i = 0; i < length; ++i) tag = tag << 8 | static_cast<uint8_t>(text[i]);
  return tag;
}

inline constexpr FourCharTag kKorvaneVendor = "krvn"_tag;

// The scale of both quality and accuracy.
using CodecQuality = uint32_t;
inline constexpr CodecQuality kQualityNormal = 512;
inline constexpr CodecQuality kQualityLossless = 1024;

// A length-prefixed text takes at most this many bytes, its length byte included.
inline constexpr size_t kPascalTextBytes = 256;

template <class Integer>
constexpr Integer DivideRoundingUp(Integer value, Integer divisor) {
  return (value + divisor - 1) / divisor;
}

// The nearest value that the type holds.
template <class Integer = int32_t>
constexpr Integer Saturate(int64_t value) {
  using Limits = std::numeric_limits<Integer>;
  return static_cast<Integer>(std::clamp<int64_t>(value, Limits::min(), Limits::max()));
}

template <class Integer>
constexpr Integer RoundUp(Integer value, Integer multiple) {
  return DivideRoundingUp(value, multiple) * multiple;
}

}  // namespace ferrolink
