// Vector streams, their paths, and the records with which a caller has one path drawn.
#pragma once

#include "frame/records/byte_order.h"
#include "frame/records/graphics.h"

namespace ferrolink {

inline constexpr FourCharTag kCurveCodecType = "path"_tag;

// A `VectorStream` is a run of big-endian atoms: u32 size with this header, type, data. A size of 0 ends it.
// Each atom but a path sets something for the paths after it.
inline constexpr size_t kVectorAtomHeaderBytes = 8;

inline constexpr FourCharTag kPathAtom = "path"_tag;            // `CurvePath`
inline constexpr FourCharTag kFillRuleAtom = "fill"_tag;        // `FillRule`
inline constexpr FourCharTag kPenWidthAtom = "pent"_tag;        // `Fixed16`
inline constexpr FourCharTag kMiterLimitAtom = "mitr"_tag;      // `Fixed16`, in pen widths
inline constexpr FourCharTag kJoinStyleAtom = "join"_tag;       // `JoinStyle`
inline constexpr FourCharTag kCapStyleAtom = "cap "_tag;        // s32; ends are always cut square
inline constexpr FourCharTag kColorAtom = "argb"_tag;           // `ColorARGB16`
inline constexpr FourCharTag kAntiAliasingAtom = "anti"_tag;    // u32, 0 for off
inline constexpr FourCharTag kGradientKindAtom = "grdt"_tag;    // `GradientKind`
inline constexpr FourCharTag kGradientStopsAtom = "grad"_tag;   // `GradientStop`s; none for no gradient
inline constexpr FourCharTag kGradientAngleAtom = "angl"_tag;   // `Fixed16` degrees, clockwise from upward
inline constexpr FourCharTag kGradientRadiusAtom = "radi"_tag;  // `Fixed16`
inline constexpr FourCharTag kGradientCentreAtom = "cent"_tag;  // `FixedXY`
inline constexpr FourCharTag kTransferAtom = "xfer"_tag;        // A stored `TransferRecord`, or less for none
inline constexpr FourCharTag kMinimumDepthAtom = "mind"_tag;    // u32; counts only as the first atom
inline constexpr FourCharTag kEndAtom = "zero"_tag;

inline constexpr uint32_t kMinimumDepthWantsOffscreen = 0x80000000;

// The inverse rules paint what the path leaves uncovered of its own bounding box.
enum FillRule : int32_t {
  kFrameDefault,
  kFrameOpen,
  kFrameClosed,
  kFillEvenOdd,
  kFillWinding,
  kFillInverseEvenOdd,
  kFillInverseWinding,
};

constexpr bool IsFramed(int32_t fill_rule) { return fill_rule < kFillEvenOdd; }

enum JoinStyle : int32_t { kJoinMiter, kJoinRound };  // Only the lowest bit counts.

// A linear gradient runs across the path's bounding box, a circular one from its rim to its centre.
enum GradientKind : int32_t { kGradientLinear, kGradientCircular };

// A `GradientStop` is a big-endian `ColorARGB16` and a `Fixed16` location. Locations ascend to 1.0.
inline constexpr size_t kGradientStopBytes = 12;

// A `CurvePath` is big-endian: u32 number of contours, then for each contour
//   u32 number of points, one bit for each in whole 32-bit words (set: a control point), the `FixedXY`s.
inline constexpr size_t kPathCountBytes = 4;
inline constexpr size_t kPathPointBytes = 8;
// The contour number that asks the measuring calls for the whole path.
inline constexpr uint32_t kAllContours = 0;

constexpr uint64_t ControlBytes(uint64_t points) { return RoundUp<uint64_t>(points, 32) / 8; }
constexpr uint64_t ContourBytes(uint64_t points) {
  return kPathCountBytes + ControlBytes(points) + points * kPathPointBytes;
}

// Whether a whole path lies within the `size` bytes at `data`. The calls that take a path by pointer get no
// size and believe its counts, so stored bytes must pass this first. They need no other check: any
// coordinates are safe, and so is a null path, which has no contours.
inline bool HoldsCurvePath(const uint8_t* data, size_t size) {
  if (!data || size < kPathCountBytes) return false;
  size_t offset = kPathCountBytes;
  for (uint32_t contours = LoadBig32(data); contours > 0; --contours) {
    if (size - offset < kPathCountBytes) return false;
    const uint64_t bytes = ContourBytes(LoadBig32(data + offset));
    if (bytes > size - offset) return false;
    offset += static_cast<size_t>(bytes);
  }
  return true;
}

// What `kCurveCrossingCoordinate` gives for a value that the path never crosses.
inline constexpr Fixed16 kNoCrossing = INT32_MIN;

// A model, perhaps with alpha after its components, perhaps packed into one value.
enum ColorSpace : uint32_t {
  kSpaceNone,
  kSpaceRGB,
  kSpaceCMYK,
  kSpaceHSV,
  kSpaceHLS,
  kSpaceYxy,
  kSpaceXYZ,
  kSpaceLuv,
  kSpaceLab,
  kSpaceYIQ,
  kSpaceGray,
  kSpaceIndexed,  // Counts from 1 in a `ColorSet`.

  kSpaceModelMask = 0x7F,
  kSpaceHasAlpha = 0x80,
  kSpacePackedBitsMask = 0xF00,  // Bits for each component, the first highest; 0 when not packed.
  kSpaceAlphaFirst = 0x1000,
};

// How one component of the source, s, and of the destination, d, combine.
enum ComponentMode : uint8_t {
  kCombineKeep,
  kCombineCopy,
  kCombineAdd,
  kCombineBlend,    // The operand is the weight of s.
  kCombineMigrate,  // d moves toward s by at most the operand.
  kCombineMinimum,
  kCombineMaximum,
  kCombineReplace,  // Whole colours: s and the operands take each other's place.
  kCombineAnd,
  kCombineOr,
  kCombineXor,
  kCombineMultiply,
  kCombineScreen,
  kCombineExclusion,
  kCombineOver,  // This and the rest weigh by the two alphas.
  kCombineAtop,
  kCombineEither,
  kCombineFade,
};

// With the minimum above the maximum, the values outside the two.
struct ComponentRange {
  uint16_t minimum = 0;
  uint16_t maximum = UINT16_MAX;
  bool operator==(const ComponentRange&) const = default;
};

struct TransferComponent {
  enum Flags : uint8_t { kWraps = 0x1, kExchangesRoles = 0x2 };

  uint8_t mode = kCombineCopy;
  uint8_t flags = 0;
  ComponentRange source, destination, clamp;
  uint16_t operand = 0;
};

// Rows 0 to 3 multiply the components, and row 4 is added.
struct TransferMatrix {
  Fixed16 at[5][4] = {{kFixedOne}, {0, kFixedOne}, {0, 0, kFixedOne}, {0, 0, 0, kFixedOne}, {}};
};

// Colours of four native 16-bit components follow it.
struct ColorSet {
  static constexpr uint16_t kSpaceMask = 0x7FFF;

  uint8_t reserved[4];
  uint16_t space;
  uint16_t count;
};

// Stored, a transfer record is its fields up to `components`, big-endian but for `flags`, with four bytes
// that mean nothing for `color_set`.
inline constexpr size_t kStoredTransferBytes = 320;

FERROLINK_BEGIN_POINTER_RECORDS

struct TransferRecord {
  enum Flags : uint32_t { kOutsideSource = 0x1, kOutsideDestination = 0x2, kOneComponent = 0x4 };
  enum Classification : uint16_t {
    kGeneral = 0x1,
    kUsesSourceMatrix = 0x2,
    kUsesDestinationMatrix = 0x4,
    kUsesResultMatrix = 0x8,
    kAllCopy = 0x10,
    kActive = 0x20,
  };
  enum Method : uint8_t { kByCopy = 1, kByComponents = 3, kByXor = 10 };

  uint32_t space = kSpaceRGB;
  const ColorSet* color_set = nullptr;
  uint32_t always = 0;
  TransferMatrix source_matrix, destination_matrix, result_matrix;
  uint32_t flags = 0;
  TransferComponent components[4];

  // What preparing the record found.
  uint16_t classification = 0;
  uint8_t method = kByCopy;
};

// Coordinates count from the pixel at `base`. Whatever the record points to must not be able to move.
struct CurveRenderRecord {
  void* workspace;
  const uint8_t* path;
  int32_t fill_rule;
  const Matrix3x3* matrix;  // Null for none, as the clip, the transfer and the stops.
  const FixedBox* clip;
  uint8_t odd_rows_only;
  uint8_t even_rows_only;
  uint32_t color;  // An index, x-5-5-5 or A-R-G-B, repeated to fill the word.
  uint8_t anti_aliasing;
  uint8_t reserved[3];
  const TransferRecord* transfer;
  int32_t gradient_kind;
  const uint8_t* stops;  // Up to the first at 1.0 or beyond.
  Fixed16 angle_or_radius;
  FixedXY centre;
  Fixed16 pen_width;
  Fixed16 miter_limit;
  int32_t join_style;
  int32_t cap_style;
  uint8_t* base;
  const Rect16* destination_rect;
  int32_t row_bytes;
  int32_t pixel_size;
  PixelFormat pixel_format;
  const ColorLookupRecord* inverse_table;  // These two serve indexed pixels.
  const PaletteRecord* color_table;
};

FERROLINK_END_RECORDS

}  // namespace ferrolink
