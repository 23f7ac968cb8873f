/*
 * Codes one line of source pixels as skips, literals and runs, either all of its units or only
 * those that differ from the previous frame's line. `PickLineEncoder` chooses the function by
 * depth; that function finds the stretches to code, and `EncodeStretch` splits each into literals
 * and runs. The code writers hold the output position `out`, which `EncodeStretch` also moves when
 * unit data follow a code. The caller's pointer advances only once the line is finished.
 */
#include "codecs/animation/line_encoders.h"

#include <utility>

#include "codecs/animation/source_line.h"

namespace ferrolink::animation {
namespace {

// The two syntaxes of a line. A skip is only written with the code after it, so unchanged units at the end
// of a line leave no trace.
class ByteCodes {
 public:
  explicit ByteCodes(uint8_t* line) : out(line), line_(line) {}

  void Skip(int units) { skip_ = units; }

  void Code(int code) {
    // The reader expects a skip byte at the start of a line, so the first code gets one even when
    // nothing is skipped.
    if (skip_ > 0 || out == line_) WriteSkip();
    *out++ = static_cast<uint8_t>(code);
  }

  void EndLine() {
    skip_ = 0;
    Code(kCodeEndOfLine);
  }

  uint8_t* out;

 private:
  void WriteSkip() {
    do {
      if (out != line_) *out++ = kCodeSkip;
      // The byte holds the skip plus one, because the reader takes 0 as an end. No skip is stored
      // as 1, and a skip above `kMaxByteSkip` goes on behind another `kCodeSkip`.
      const int units = std::min(skip_, kMaxByteSkip);
      *out++ = static_cast<uint8_t>(units + 1);
      skip_ -= units;
    } while (skip_ > 0);
  }

  uint8_t* line_;
  int skip_ = 0;
};

class WordCodes {
 public:
  explicit WordCodes(uint8_t* line) : out(line), line_(line) {}

  void Skip(int units) { skip_ = units; }

  void Code(int code) {
    for (; skip_ > kMaxWordSkip; skip_ -= kMaxWordSkip) WriteWord(kMaxWordSkip, kCodeSkipOnly);
    WriteWord(std::exchange(skip_, 0), code);
  }

  void EndLine() {
    // The reader ends a line where the next start bit appears, so even an unchanged line needs one
    // word to carry that bit.
    if (out == line_) WriteWord(0, kCodeSkipOnly);
  }

  uint8_t* out;

 private:
  void WriteWord(int skip, int code) {
    // The cast keeps the sign bits of a negative code out of the high byte: -3 becomes 0xFD and
    // leaves the skip and the start bit intact.
    StoreBig16(out, (out == line_ ? kLineStartBit : 0) | skip << 8 | static_cast<uint8_t>(code));
    out += sizeof(uint16_t);
  }

  uint8_t* line_;
  int skip_ = 0;
};

template <class Unit>
using CodesFor = std::conditional_t<Unit::kDepth == 1, WordCodes, ByteCodes>;

// Codes every unit from `x` up to `end`: literals, until two neighbours are equal and start a run.
template <class Unit>
void EncodeStretch(const SourceLine<Unit>& line, int x, int end, uint32_t limit, CodesFor<Unit>& codes) {
  while (x < end) {
    int run = line.template Find<true>(x, end - 1, line, 1, limit);
    // The search looks at right neighbours, so it stops one unit early; without a pair the last
    // unit joins the literal. A A A B C gives the code -3 with A, then the code 2 with B C.
    if (run == end - 1) run = end;
    while (x < run) {
      const int count = std::min(run - x, kMaxLiteral);
      codes.Code(count);
      codes.out = line.WriteCoded(codes.out, x, count);
      x += count;
    }
    if (x == end) return;
    x = line.EndOfRun(run, std::min(end, run + kMaxRun), limit);
    codes.Code(run - x);
    codes.out = line.WriteCoded(codes.out, run, 1);
  }
}

template <class Unit>
int EncodeKeyLine(const EncoderSettings& settings, const uint8_t* pixels, uint8_t*, uint8_t*& out) {
  const int units = settings.shape.Units();
  CodesFor<Unit> codes(out);
  EncodeStretch(SourceLine<Unit>(settings, pixels), 0, units, settings.spatial_limit, codes);
  codes.EndLine();
  out = codes.out;
  return units;
}

template <class Unit>
int EncodeChanges(const EncoderSettings& settings, const uint8_t* pixels, uint8_t* previous, uint8_t*& out) {
  const SourceLine<Unit> line(settings, pixels);
  const SourceLine<Unit> before(settings, previous);
  const int units = settings.shape.Units();
  CodesFor<Unit> codes(out);
  int coded = 0;
  for (int x = 0;;) {
    const int start = line.template Find<false>(x, units, before, 0, settings.temporal_limit);
    if (start == units) break;
    codes.Skip(start - x);
    // The unit at `start` is known to differ, so every stretch has at least one unit and the loop
    // moves on.
    x = line.template Find<true>(start + 1, units, before, 0, settings.temporal_limit);
    EncodeStretch(line, start, x, settings.spatial_limit, codes);
    // Only coded units are written back. Differences within the limit stay out, so a slow drift
    // adds up against the older value until it is coded.
    if (settings.write_back) line.WriteBack(previous, start, x);
    coded += x - start;
  }
  codes.EndLine();
  out = codes.out;
  return coded;
}

// clang-format off
constexpr LineEncoder RLEEncodeLine1             = EncodeKeyLine<Source1>;
constexpr LineEncoder RLEEncodeLineUnits         = EncodeKeyLine<SourceIndexes>;
constexpr LineEncoder RLEEncodeLine16            = EncodeKeyLine<Source16>;
constexpr LineEncoder RLEEncodeLine24            = EncodeKeyLine<Source24>;
constexpr LineEncoder RLEEncodeLine32            = EncodeKeyLine<Source32>;
constexpr LineEncoder RLEEncodeLine1Temporal     = EncodeChanges<Source1>;
constexpr LineEncoder RLEEncodeLineUnitsTemporal = EncodeChanges<SourceIndexes>;
constexpr LineEncoder RLEEncodeLine16Temporal    = EncodeChanges<Source16>;
constexpr LineEncoder RLEEncodeLine24Temporal    = EncodeChanges<Source24>;
constexpr LineEncoder RLEEncodeLine32Temporal    = EncodeChanges<Source32>;
// clang-format on

}  // namespace

LineEncoder PickLineEncoder(int depth, bool has_previous) {
  switch (depth) {
    case 1: return has_previous ? RLEEncodeLine1Temporal : RLEEncodeLine1;
    case 16: return has_previous ? RLEEncodeLine16Temporal : RLEEncodeLine16;
    case 24: return has_previous ? RLEEncodeLine24Temporal : RLEEncodeLine24;
    case 32: return has_previous ? RLEEncodeLine32Temporal : RLEEncodeLine32;
    default: return has_previous ? RLEEncodeLineUnitsTemporal : RLEEncodeLineUnits;
  }
}

}  // namespace ferrolink::animation
