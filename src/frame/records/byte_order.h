// Loads and stores of stored numbers at any alignment. The caller has checked the bounds.
#pragma once

#include <bit>
#include <cstring>

#include "frame/records/numbers.h"

namespace ferrolink {

static_assert(std::endian::native == std::endian::little, "The platform's native order is little-endian");

template <class T>
T LoadNative(const void* from) {
  T value;
  std::memcpy(&value, from, sizeof value);
  return value;
}

template <class T>
void StoreNative(void* to, T value) {
  std::memcpy(to, &value, sizeof value);
}

constexpr uint16_t Swap16(uint16_t value) { return __builtin_bswap16(value); }
constexpr uint32_t Swap32(uint32_t value) { return __builtin_bswap32(value); }
constexpr uint64_t Swap64(uint64_t value) { return __builtin_bswap64(value); }

inline uint16_t LoadLittle16(const void* from) { return LoadNative<uint16_t>(from); }
inline uint32_t LoadLittle32(const void* from) { return LoadNative<uint32_t>(from); }
inline uint64_t LoadLittle64(const void* from) { return LoadNative<uint64_t>(from); }
inline uint16_t LoadBig16(const void* from) { return Swap16(LoadLittle16(from)); }
inline uint32_t LoadBig24(const uint8_t* from) { return uint32_t{from[0]} << 16 | LoadBig16(from + 1); }
inline uint32_t LoadBig32(const void* from) { return Swap32(LoadLittle32(from)); }
inline uint64_t LoadBig64(const void* from) { return Swap64(LoadLittle64(from)); }

inline void StoreLittle16(void* to, uint16_t value) { StoreNative(to, value); }
inline void StoreLittle32(void* to, uint32_t value) { StoreNative(to, value); }
inline void StoreBig16(void* to, uint16_t value) { StoreNative(to, Swap16(value)); }
inline void StoreBig32(void* to, uint32_t value) { StoreNative(to, Swap32(value)); }

}  // namespace ferrolink
