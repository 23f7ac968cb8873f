// Reads the variable-length codes, each with one look into a table that the compiler builds.
#pragma once

#include "codecs/video/h261/bit_reader.h"
#include "codecs/video/h261/code_tables.h"

namespace ferrolink::h261 {

inline constexpr int8_t kUndefinedMba = -1;
inline constexpr uint8_t kUndefinedMtype = 0xFF;
inline constexpr uint8_t kUndefinedRun = 0xFF;

// These two do not fail a macroblock: they count as a difference of -1 and as all six blocks.
inline constexpr int8_t kUndefinedMvd = -1;
inline constexpr uint8_t kUndefinedCbp = 0xFF;

// Finds codes of up to `kBits` bits. Those longer than `kShortBits` all begin with zeros, so the lowest
// values of the next `kBits` bits have an entry each, and the rest share one by their first `kShortBits`.
template <class Value, int kBits, int kShortBits>
class CodeLookup {
 public:
  // Where no code fits, `length` bits are passed over.
  constexpr CodeLookup(Value undefined, int length) {
    entries_.fill({undefined, static_cast<uint8_t>(length)});
  }

  constexpr void Add(const Code<Value>& code) {
    const int spare = kBits - code.word.length;
    for (uint32_t bits = code.word.bits << spare; bits >> spare == code.word.bits; ++bits)
      entries_[IndexOf(bits)] = {code.value, static_cast<uint8_t>(code.word.length)};
  }

  Value Read(H261BitReader& in) const {
    const Entry entry = entries_[IndexOf(in.Peek(kBits))];
    in.Consume(entry.length);
    return entry.value;
  }

 private:
  struct alignas(2 * sizeof(Value)) Entry {
    Value value;
    uint8_t length;
  };

  static constexpr uint32_t kLongEntries = 8 << (kBits - kShortBits);
  static constexpr uint32_t IndexOf(uint32_t bits) {
    return bits < kLongEntries ? bits : kLongEntries + (bits >> (kBits - kShortBits));
  }

  std::array<Entry, kLongEntries + (1 << kShortBits)> entries_ = {};
};

struct H261VlcTables {
  CodeLookup<int8_t, 11, 8> mba = {kUndefinedMba, 8};
  CodeLookup<uint8_t, 10, 7> mtype = {kUndefinedMtype, 10};
  CodeLookup<int8_t, 11, 8> mvd = {kUndefinedMvd, 8};
  CodeLookup<uint8_t, 9, 8> cbp = {kUndefinedCbp, 9};
  CodeLookup<RunLevel, 14, 9> tcoeff = {{kUndefinedRun, 0}, 9};  // With the sign bit.
};

inline constexpr H261VlcTables kVlcTables = [] {
  H261VlcTables tables;
  // Among the long codes, the gaps are as long as their neighbours.
  for (uint32_t gap = 0b1000; gap < 0b1111; ++gap) tables.mba.Add({kUndefinedMba, {gap, 11}});
  tables.mvd.Add({kUndefinedMvd, "0000 0011 000"});

  for (const auto& code : kMbaCodes) tables.mba.Add(code);
  for (const auto& code : kMtypeCodes) tables.mtype.Add(code);
  for (const auto& code : kMvdCodes) tables.mvd.Add(code);
  for (const auto& code : kCbpCodes) tables.cbp.Add(code);
  for (const auto& [value, word] : kTcoeffCodes) {
    if (value.level == 0) {
      tables.tcoeff.Add({value, word});
    } else {
      tables.tcoeff.Add({value, word.Followed(false)});
      tables.tcoeff.Add({{value.run, static_cast<int8_t>(-value.level)}, word.Followed(true)});
    }
  }
  return tables;
}();

// An increment, `kMbaStuffing`, `kMbaStartCode` or `kUndefinedMba`.
inline int H261ReadMba(H261BitReader& in) {
  if (in.Peek(kStartCodeBits / 2) != 0) return kVlcTables.mba.Read(in);
  return in.Read(kStartCodeBits) == kStartCode ? kMbaStartCode : kUndefinedMba;
}

inline uint8_t H261ReadMtype(H261BitReader& in) { return kVlcTables.mtype.Read(in); }
inline int H261ReadMvd(H261BitReader& in) { return kVlcTables.mvd.Read(in); }
inline uint8_t H261ReadCbp(H261BitReader& in) { return kVlcTables.cbp.Read(in); }
inline RunLevel H261ReadTcoeff(H261BitReader& in) { return kVlcTables.tcoeff.Read(in); }

inline RunLevel H261ReadTcoeffFirst(H261BitReader& in) {
  const auto [value, word] = kFirstTcoeffCode;
  if (in.Peek(word.length) != word.bits) return H261ReadTcoeff(in);
  in.Consume(word.length);
  return {value.run, static_cast<int8_t>(in.Read(1) ? -value.level : value.level)};
}

}  // namespace ferrolink::h261
