// Writes paths and vector streams, for the demo and the tests:
//
//   const Path leaf = Path().To({0, 0}).Via({40, -30}).To({80, 0}).Via({40, 30});
//   const std::vector<uint8_t> frame = VectorStream().Color(0xFF2E8B57).Draw(leaf).Bytes();
#pragma once

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "frame/records/curves.h"

namespace ferrolink::drawing {

// Rounds to the nearest step, halves away from zero. The value must fit in a Fixed16, as the cast
// checks nothing.
inline Fixed16 ToFixed(double value) { return static_cast<Fixed16>(std::llround(value * kFixedOne)); }

struct Point {
  double x, y;

  // `turns` is a fraction of a full circle from the x axis: 0.25 gives (0, radius), so turning is
  // clockwise where y grows downwards.
  static Point Polar(double radius, double turns) {
    return {radius * std::cos(2 * std::numbers::pi * turns), radius * std::sin(2 * std::numbers::pi * turns)};
  }
  Point operator+(Point other) const { return {x + other.x, y + other.y}; }
  Point operator-(Point other) const { return {x - other.x, y - other.y}; }
  Point operator*(double factor) const { return {x * factor, y * factor}; }
  FixedXY Fixed() const { return {ToFixed(x), ToFixed(y)}; }
};

namespace detail {

// Writes the low 32 bits of each word, high byte first, so -1 becomes FF FF FF FF. The 64-bit type
// lets signed coordinates and unsigned tags share a list.
inline void AppendWords(std::vector<uint8_t>& bytes, std::initializer_list<int64_t> words) {
  for (const int64_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
}

// `low` must lie in 0 to 0xFFFF, or its other bits would spill into `high`. Halves(1, 2) is
// 0x00010002.
constexpr int64_t Halves(int64_t high, int64_t low) { return high << 16 | low; }

inline void AppendColor(std::vector<uint8_t>& bytes, uint32_t argb) {
  // Multiplying by 257 repeats the byte, which spreads 0 to 255 evenly over 0 to 65535: 0x80
  // becomes 0x8080 and 0xFF becomes 0xFFFF.
  const auto channel = [argb](int shift) { return (argb >> shift & 0xFF) * 257; };
  AppendWords(bytes, {Halves(channel(24), channel(16)), Halves(channel(8), channel(0))});
}

}  // namespace detail

class Path {
 public:
  // A point on the curve, and a control point. Two control points in a row join smoothly.
  Path& To(Point point) { return Add(point.Fixed(), false); }
  Path& Via(Point point) { return Add(point.Fixed(), true); }
  Path& Add(FixedXY point, bool is_control) {
    // Points go to the latest contour, so a To() after Circle() or Polygon() extends that shape
    // unless NewContour() comes between.
    if (contours_.empty()) NewContour();
    contours_.back().push_back({point, is_control});
    return *this;
  }

  Path& NewContour() {
    contours_.emplace_back();
    return *this;
  }

  // Each of these is a contour of its own. The last two run clockwise.
  Path& Polygon(std::initializer_list<Point> corners) {
    NewContour();
    for (const Point corner : corners) To(corner);
    return *this;
  }
  Path& Rectangle(double left, double top, double right, double bottom) {
    return Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
  }
  Path& Circle(Point centre, double radius) {
    constexpr int kArcs = 16;
    NewContour();
    // The control points stand outside the circle, and the curve passes through the midpoint of
    // each neighbouring pair. A midpoint lies pi / kArcs from either point in angle, so its
    // distance from the centre is reach * cos(pi / kArcs), which is the radius. A radius of 100
    // needs a reach of about 101.96.
    const double reach = radius / std::cos(std::numbers::pi / kArcs);
    for (int i = 0; i < kArcs; ++i) Via(centre + Point::Polar(reach, (i + 0.5) / kArcs));
    return *this;
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    detail::AppendWords(bytes, {std::ssize(contours_)});
    for (const auto& contour : contours_) {
      detail::AppendWords(bytes, {std::ssize(contour)});
      // Room for the control bits is set aside before the points and found again by index, since
      // appending the points may move the buffer.
      const size_t bits = bytes.size();
      bytes.resize(bits + static_cast<size_t>(ControlBytes(contour.size())));
      for (size_t i = 0; i < contour.size(); ++i) {
        // One bit for each point, the first in the top bit: point 10 sets 0x20 in the second byte.
        if (contour[i].is_control) bytes[bits + i / 8] |= 0x80 >> i % 8;
        detail::AppendWords(bytes, {contour[i].point.x, contour[i].point.y});
      }
    }
    return bytes;
  }

 private:
  struct Node {
    FixedXY point;
    bool is_control;
  };

  std::vector<std::vector<Node>> contours_;
};

struct Stop {
  double location;
  uint32_t argb;
};

// Colours are 0xAARRGGBB.
class VectorStream {
 public:
  // Adds no padding.
  VectorStream& Atom(FourCharTag type, std::span<const uint8_t> data) {
    // The size counts the header as well as the data.
    detail::AppendWords(bytes_, {static_cast<int64_t>(kVectorAtomHeaderBytes + data.size()), type});
    for (const uint8_t byte : data) bytes_.push_back(byte);
    return *this;
  }
  VectorStream& Words(FourCharTag type, std::initializer_list<int64_t> words) {
    std::vector<uint8_t> data;
    detail::AppendWords(data, words);
    return Atom(type, data);
  }

  VectorStream& Draw(const Path& path) { return Atom(kPathAtom, path.Bytes()); }
  VectorStream& Rule(FillRule rule) { return Words(kFillRuleAtom, {rule}); }
  VectorStream& AntiAliasing(bool on) { return Words(kAntiAliasingAtom, {on}); }
  VectorStream& Pen(double width, JoinStyle join = kJoinMiter, double miter_limit = 1) {
    Words(kPenWidthAtom, {ToFixed(width)}).Words(kJoinStyleAtom, {join});
    return Words(kMiterLimitAtom, {ToFixed(miter_limit)});
  }

  // Each paint ends the one before.
  VectorStream& Color(uint32_t argb) {
    std::vector<uint8_t> data;
    detail::AppendColor(data, argb);
    // The empty list of stops ends a gradient set earlier, ahead of the colour that replaces it.
    return Atom(kGradientStopsAtom, {}).Atom(kColorAtom, data);
  }
  VectorStream& LinearGradient(double degrees, const std::vector<Stop>& stops) {
    return Words(kGradientAngleAtom, {ToFixed(degrees)}).Gradient(kGradientLinear, {0, 0}, stops);
  }
  VectorStream& CircularGradient(Point centre, double radius, const std::vector<Stop>& stops) {
    return Words(kGradientRadiusAtom, {ToFixed(radius)}).Gradient(kGradientCircular, centre, stops);
  }

  VectorStream& NoTransfer() { return Atom(kTransferAtom, {}); }
  VectorStream& Transfer(const TransferRecord& record) {
    using detail::AppendWords, detail::Halves;
    std::vector<uint8_t> data;
    AppendWords(data, {record.space, 0, record.always});
    for (const auto& matrix : {record.source_matrix, record.destination_matrix, record.result_matrix}) {
      for (const auto& row : matrix.at) AppendWords(data, {row[0], row[1], row[2], row[3]});
    }
    AppendWords(data, {Swap32(record.flags)});
    for (const TransferComponent c : record.components) {
      // Eight 16-bit fields make 16 bytes for each component, so a minimum and its maximum fall in
      // different words. The mode is the high byte of the first field and the flags are the low
      // byte.
      AppendWords(data, {Halves(c.mode << 8 | c.flags, c.source.minimum),
                         Halves(c.source.maximum, c.destination.minimum),
                         Halves(c.destination.maximum, c.clamp.minimum), Halves(c.clamp.maximum, c.operand)});
    }
    return Atom(kTransferAtom, data);
  }

  // With the end atom.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes = bytes_;
    // The end atom has a size of 0, where Atom() would count a header. It goes on a copy, so the
    // stream can still be extended afterwards.
    detail::AppendWords(bytes, {0, kEndAtom});
    return bytes;
  }

 private:
  // Writes the kind, the centre and then the stops, each 12 bytes: four 16-bit channels and a
  // fixed-point location. A linear gradient writes a centre too, which replaces that of an earlier
  // circular one. With no stops, the last atom is the same empty one by which Color() ends a
  // gradient.
  VectorStream& Gradient(GradientKind kind, Point centre, const std::vector<Stop>& stops) {
    std::vector<uint8_t> data;
    for (const Stop& stop : stops) {
      detail::AppendColor(data, stop.argb);
      detail::AppendWords(data, {ToFixed(stop.location)});
    }
    Words(kGradientKindAtom, {kind}).Words(kGradientCentreAtom, {ToFixed(centre.x), ToFixed(centre.y)});
    return Atom(kGradientStopsAtom, data);
  }

  std::vector<uint8_t> bytes_;
};

// The same mode for every component of a space.
inline TransferRecord UniformTransfer(ComponentMode mode, uint32_t space = kSpaceRGB, uint16_t operand = 0) {
  const TransferComponent component = {.mode = mode, .operand = operand};
  // Four components are filled in whatever the space. Fields not named here keep their defaults.
  return {.space = space, .components = {component, component, component, component}};
}

}  // namespace ferrolink::drawing
