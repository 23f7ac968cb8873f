// How a variable-length code is found with one look into a table.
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

}  // namespace ferrolink::h261
