// Where units go: the visitors of `WalkLines` that draw with an ink.
#pragma once

#include "codecs/animation/inks.h"
#include "codecs/animation/line_walker.h"
#include "codecs/animation/mask_runs.h"

namespace ferrolink::animation {

// A unit for a unit.
template <class Unit, class Destination>
class Plain {
 public:
  explicit Plain(const LineView& view, int rows_per_line = 1)
      : ink{view.lookup},
        first_row_(view.destination),
        line_bytes_(view.row_bytes * rows_per_line),
        coded_line_(view.coded_line) {}

  // Comes before the line's first unit: until then `row_` is null and `At` has no row to count
  // from.
  void BeginLine(int line) {
    row_ = first_row_ + line * line_bytes_;
    // Only an ink that depends on the line has this method, and it counts from `coded_line_`, not
    // from the first line drawn.
    if constexpr (requires { ink.BeginLine(line); }) ink.BeginLine(coded_line_ + line);
  }
  void Literal(int x, const uint8_t* units, int count) const { PutLiteral(ink, At(x), units, count); }
  void Run(int x, const uint8_t* unit, int count) const { PutRun(ink, At(x), unit, count); }

  uint8_t* At(int x) const { return row_ + x * ink.kBytes; }

  Ink<Unit, Destination> ink;

 private:
  uint8_t* first_row_;
  ptrdiff_t line_bytes_;
  int coded_line_;
  uint8_t* row_ = nullptr;
};

// For units of several pixels: of a line's last unit, only the pixels within the width are written.
template <class Unit, class Destination>
class Trimmed {
 public:
  explicit Trimmed(const LineView& view)
      : plain_(view), whole_units_(view.shape.WholeUnits()), tail_bits_(view.shape.TailBits()) {}

  void BeginLine(int line) { plain_.BeginLine(line); }
  void Literal(int x, const uint8_t* units, int count) const {
    // The decrement takes the partial unit off `count`, so that the whole-unit copy below cannot
    // write past the width.
    if (x + count > whole_units_) PutTail(units + --count * Unit::kBytes);
    plain_.Literal(x, units, count);
  }
  void Run(int x, const uint8_t* unit, int count) const {
    if (x + count > whole_units_) PutTail(unit);
    // With 10 whole units, a run of 3 from unit 8 puts its tail at unit 10 and leaves min(3, 10 -
    // 8) = 2 for the plain run.
    plain_.Run(x, unit, std::min(count, whole_units_ - x));
  }

 private:
  void PutTail(const uint8_t* unit) const {
    const auto pixels = plain_.ink.Convert(unit);
    // The bit count grows with the pixels. If a 4-byte unit converts to 8 bytes, a tail of 24 bits
    // becomes 24 * 2 = 48.
    CopyLeadingBits(plain_.At(whole_units_), reinterpret_cast<const uint8_t*>(&pixels),
                    tail_bits_ % (8 * Unit::kBytes) * (sizeof pixels / Unit::kBytes));
  }

  Plain<Unit, Destination> plain_;
  int whole_units_;
  size_t tail_bits_;
};

// Two by two pixels for a unit.
template <class Unit, class Destination>
class Doubled {
 public:
  explicit Doubled(const LineView& view) : plain_(view, 2), row_bytes_(view.row_bytes) {}

  void BeginLine(int line) { plain_.BeginLine(line); }
  void Literal(int x, const uint8_t* units, int count) {
    for (int i = 0; i < count; ++i) Put(x + i, plain_.ink.Convert(units + i * Unit::kBytes));
  }
  void Run(int x, const uint8_t* unit, int count) {
    // The unit is the same all along the run, so one conversion serves every block.
    const auto value = plain_.ink.Convert(unit);
    for (int i = 0; i < count; ++i) Put(x + i, value);
  }

 private:
  void Put(int x, auto value) {
    // `At` counts single units, hence the doubled `x`. The second row is one `row_bytes_` further
    // on, within the two that the line covers.
    PutBlock(plain_.ink, plain_.At(2 * x), plain_.At(2 * x) + row_bytes_, value);
  }

  Plain<Unit, Destination> plain_;
  ptrdiff_t row_bytes_;
};

// Only where the mask shows.
template <class Unit, class Destination>
class Masked {
 public:
  // The cursor keeps a span of the mask runs and no copy, so they must stay in place while the
  // painter draws.
  explicit Masked(const LineView& view)
      : plain_(view), mask_(view.mask_runs), picture_line_(view.picture_line) {}

  void BeginLine(int line) {
    plain_.BeginLine(line);
    // The mask counts rows from the picture's top, the walk from the first line drawn. The cursor
    // cannot go back, so lines must come in rising order.
    mask_.BeginRow(picture_line_ + line);
  }
  void Literal(int x, const uint8_t* units, int count) {
    mask_.ForEachShown(x, x + count, [&](int from, int shown) {
      // Units under hidden pixels are passed over too. For a literal at 10 that shows from 12,
      // drawing starts two units into the data.
      plain_.Literal(from, units + (from - x) * Unit::kBytes, shown);
    });
  }
  void Run(int x, const uint8_t* unit, int count) {
    mask_.ForEachShown(x, x + count, [&](int from, int shown) { plain_.Run(from, unit, shown); });
  }

 private:
  Plain<Unit, Destination> plain_;
  MaskRunCursor mask_;
  int picture_line_;
};

template <class Unit, class Destination, template <class, class> class Painter>
ResultCode DrawLines(const LineView& view, ByteReader& data) {
  Painter<Unit, Destination> painter(view);
  return WalkLines<Unit::kDepth>(data, view.lines, view.shape.Units(), painter);
}

}  // namespace ferrolink::animation
