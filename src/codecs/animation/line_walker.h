// The one reader of line data. Drawing, skipping, probing and marking are visitors of it:
//
//   void BeginLine(int line);                           // Counted from the first line of the call.
//   void Literal(int x, const uint8_t* units, int count);
//   void Run(int x, const uint8_t* unit, int count);
//
// Positions count units. A visitor sees only codes that lie within the line and the data, from left to
// right, so it checks nothing itself.
#pragma once

#include "codecs/animation/format.h"
#include "frame/byte_reader.h"

namespace ferrolink::animation {

inline bool AtEndMarker(ByteReader in, int depth) {
  if (!in.Has(EndMarkerBytes(depth))) return false;
  return depth == 1 ? in.Big16() == kEndMarkerWord : in.Byte() == kEndMarkerByte;
}

namespace detail {

// Visits the literal or run of one code and moves `x` past it. False when it leaves the line or the data.
template <int kUnitBytes, class Visitor>
[[gnu::always_inline]] inline bool VisitCode(int code, int& x, int units, ByteReader& in, Visitor& visitor) {
  const int count = code > 0 ? code : -code;
  const ByteSpan data = in.Take(code > 0 ? count * kUnitBytes : kUnitBytes);
  if (data.empty() || count > units - x) return false;
  if (code > 0) {
    visitor.Literal(x, data.data(), count);
  } else {
    visitor.Run(x, data.data(), count);
  }
  x += count;
  return true;
}

template <int kUnitBytes, class Visitor>
[[gnu::always_inline]] inline bool VisitByteCodes(int units, ByteReader& in, Visitor& visitor) {
  for (int x = 0;;) {
    const int skip = in.Byte();
    if (skip == 0) return !in.RanShort();
    x += skip - 1;
    if (x > units) return false;
    // Past the end of the data the code reads as a skip, whose byte then fails above.
    for (int8_t code; (code = in.Read<int8_t>()) != kCodeSkip;) {
      if (code == kCodeEndOfLine) return true;
      if (!VisitCode<kUnitBytes>(code, x, units, in, visitor)) return false;
    }
  }
}

// The line lasts until the next line starts or the data end.
template <class Visitor>
bool VisitWordCodes(int units, ByteReader& in, Visitor& visitor) {
  int x = 0;
  do {
    x += in.Byte() & kMaxWordSkip;
    const auto code = in.Read<int8_t>();
    if (in.RanShort() || x > units) return false;
    if (code == kCodeSkipOnly || code == kCodeSkip) continue;
    if (!VisitCode<UnitBytes(1)>(code, x, units, in, visitor)) return false;
  } while (!in.AtEnd() && !(ByteReader(in).Big16() & kLineStartBit));
  return true;
}

}  // namespace detail

// Walks `lines` lines of `units` units each, or stops in front of the end marker. The depths 2, 4 and 8
// walk like 32. On damaged data, what came before the damage has been visited.
template <int kDepth, class Visitor>
ResultCode WalkLines(ByteReader& data, int lines, int units, Visitor& visitor) {
  ByteReader in = data;  // A local copy stays in registers while the visitor writes bytes.
  for (int line = 0; line < lines && !AtEndMarker(in, kDepth); ++line) {
    visitor.BeginLine(line);
    bool sound = false;
    if constexpr (kDepth == 1) {
      sound = detail::VisitWordCodes(units, in, visitor);
    } else {
      sound = detail::VisitByteCodes<UnitBytes(kDepth)>(units, in, visitor);
    }
    if (!sound) return ErrBadCompressedData;
  }
  data = in;
  return ResultOK;
}

// The same for a visitor that serves every depth.
template <class Visitor>
ResultCode WalkLines(ByteReader& data, int lines, LineShape shape, Visitor& visitor) {
  switch (shape.depth) {
    case 1: return WalkLines<1>(data, lines, shape.Units(), visitor);
    case 16: return WalkLines<16>(data, lines, shape.Units(), visitor);
    case 24: return WalkLines<24>(data, lines, shape.Units(), visitor);
    default: return WalkLines<32>(data, lines, shape.Units(), visitor);
  }
}

struct IgnoreCodes {
  void BeginLine(int) {}
  void Literal(int, const uint8_t*, int) {}
  void Run(int, const uint8_t*, int) {}
};

inline ResultCode RLESkipLines(ByteReader& data, int lines, LineShape shape) {
  IgnoreCodes visitor;
  return WalkLines(data, lines, shape, visitor);
}

}  // namespace ferrolink::animation
