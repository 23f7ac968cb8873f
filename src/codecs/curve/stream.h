// Reads the atoms of a `VectorStream`.
#pragma once

#include "frame/byte_reader.h"
#include "frame/records/curves.h"

namespace ferrolink::curve {

inline constexpr size_t kAtomAlignment = 4;

// Whether the data are all that an atom of the type needs.
bool HoldsAtomData(FourCharTag type, ByteSpan data);

// For a caller that knows no size and so vouches for the end atom.
ByteSpan StreamUpToEndAtom(const uint8_t* data);

// Calls `visit` with each atom's type and a reader of its checked data. Stops at the first failure.
template <class Visit>
ResultCode ForEachAtom(ByteSpan stream, Visit visit) {
  for (ByteReader in(stream); !in.AtEnd();) {
    const uint32_t size = in.Big32();
    if (size == 0 && !in.RanShort()) break;
    if (size < kVectorAtomHeaderBytes) return ErrBadCompressedData;
    const FourCharTag type = in.Big32();
    const ByteSpan data = in.Take(size - kVectorAtomHeaderBytes);
    if (in.RanShort() || !HoldsAtomData(type, data)) return ErrBadCompressedData;
    if (const ResultCode error = visit(type, ByteReader(data))) return error;
    in.Skip(-size % kAtomAlignment);
  }
  return ResultOK;
}

}  // namespace ferrolink::curve
