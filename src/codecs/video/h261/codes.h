// Reads the variable-length codes, each with one look into a table of the shared tables.
#pragma once

#include "codecs/video/h261/shared_tables.h"

namespace ferrolink::h261 {

// An increment, `kMbaStuffing`, `kMbaStartCode` or `kUndefinedMba`.
inline int H261ReadMba(H261BitReader& in) {
  if (in.Peek(kStartCodeBits / 2) != 0) return kSharedTables.vlc.mba.Read(in);
  return in.Read(kStartCodeBits) == kStartCode ? kMbaStartCode : kUndefinedMba;
}

inline uint8_t H261ReadMtype(H261BitReader& in) { return kSharedTables.vlc.mtype.Read(in); }
inline int H261ReadMvd(H261BitReader& in) { return kSharedTables.vlc.mvd.Read(in); }
inline uint8_t H261ReadCbp(H261BitReader& in) { return kSharedTables.vlc.cbp.Read(in); }
inline RunLevel H261ReadTcoeff(H261BitReader& in) { return kSharedTables.vlc.tcoeff.Read(in); }

inline RunLevel H261ReadTcoeffFirst(H261BitReader& in) {
  const auto [value, word] = kFirstTcoeffCode;
  if (in.Peek(word.length) != word.bits) return H261ReadTcoeff(in);
  in.Consume(word.length);
  return {value.run, static_cast<int8_t>(in.Read(1) ? -value.level : value.level)};
}

}  // namespace ferrolink::h261
