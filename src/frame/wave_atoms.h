// Reading and writing the `WaveAtomList` that carries a sound decompressor's parameters.
#pragma once

#include "frame/byte_reader.h"
#include "frame/records/sound.h"

namespace ferrolink {

// Room for the largest wave format twice over. Only a damaged size leads further.
inline constexpr size_t kMaxWaveAtomListBytes = 0x20000;

// Calls `ResultCode visit(FourCharTag type, ByteSpan data)` for each atom but `frma`, which must name
// `format`, and the terminator. The first failure ends the walk.
template <class Visit>
ResultCode WalkWaveAtoms(const void* list, FourCharTag format, Visit visit) {
  if (!list) return ErrBadParameter;
  for (size_t offset = 0;;) {
    const uint8_t* atom = static_cast<const uint8_t*>(list) + offset;
    const uint32_t size = LoadBig32(atom);
    if (size < kWaveAtomHeaderBytes || size > kMaxWaveAtomListBytes - offset) return ErrMalformedAtom;
    const FourCharTag type = LoadBig32(atom + sizeof size);
    const ByteSpan data(atom + kWaveAtomHeaderBytes, size - kWaveAtomHeaderBytes);

    if (type == kWaveEndAtom) return ResultOK;
    if (type == kWaveFormatAtom) {
      if (data.size() < sizeof format) return ErrMalformedAtom;
      if (LoadBig32(data.data()) != format) return ErrWrongFormat;
    } else if (const ResultCode error = visit(type, data)) {
      return error;
    }
    offset += size;
  }
}

// The size of a list: `frma`, one atom for each of the `Data` records, and the terminator.
template <class... Data>
inline constexpr size_t kWaveAtomListBytes = kWaveAtomHeaderBytes*(sizeof...(Data) + 2) +
                                             (sizeof(FourCharTag) + ... + sizeof(Data));

// Answers where the next atom goes. The record is in its stored byte order already.
template <class Data>
uint8_t* PutWaveAtom(uint8_t* to, FourCharTag type, const Data& data) {
  constexpr uint32_t kSize = kWaveAtomHeaderBytes + sizeof data;
  StoreBig32(to, kSize);
  StoreBig32(to + sizeof kSize, type);
  StoreNative(to + kWaveAtomHeaderBytes, data);
  return to + kSize;
}

inline uint8_t* BeginWaveAtoms(uint8_t* list, FourCharTag format) {
  return PutWaveAtom(list, kWaveFormatAtom, Swap32(format));
}

inline void EndWaveAtoms(uint8_t* to) {
  StoreBig32(to, kWaveAtomHeaderBytes);
  StoreBig32(to + sizeof(uint32_t), kWaveEndAtom);
}

}  // namespace ferrolink
