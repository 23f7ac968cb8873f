// Geometry, colours, pixel maps and ports. Fields named `host` are not the library's to touch.
#pragma once

#include "frame/records/handles.h"
#include "frame/records/packing.h"

namespace ferrolink {

struct Point16 {
  int16_t v, h;
};

struct Rect16 {
  int16_t top, left, bottom, right;

  static constexpr Rect16 OfSize(int width, int height) {
    return {0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  }
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect16&) const = default;
};

struct FixedXY {
  Fixed16 x, y;
  bool operator==(const FixedXY&) const = default;
};

struct FixedBox {
  Fixed16 left, top, right, bottom;
};

// Maps the row vector (x, y, 1): x' = a x + c y + tx and y' = b x + d y + ty, both over u x + v y + w.
struct Matrix3x3 {
  Fixed16 a, b;
  Fract30 u;
  Fixed16 c, d;
  Fract30 v;
  Fixed16 tx, ty;
  Fract30 w;
  bool operator==(const Matrix3x3&) const = default;
};

inline constexpr Matrix3x3 kIdentityMatrix = {kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, kFractOne};

// Grows with the generality of the matrix.
enum MatrixClass : int16_t {
  kMatrixIdentity,
  kMatrixTranslate,
  kMatrixScale,
  kMatrixScaleTranslate,
  kMatrixLinear,
  kMatrixLinearTranslate,
  kMatrixPerspective,
};

// An 8-bit component c is stored as c x 257.
struct ColorRGB16 {
  uint16_t red, green, blue;

  static constexpr ColorRGB16 FromBytes(uint8_t r, uint8_t g, uint8_t b) {
    return {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257)};
  }
  bool operator==(const ColorRGB16&) const = default;
};

struct ColorARGB16 {
  uint16_t alpha, red, green, blue;
};

// The codes up to 40 are also depths: 1, 2, 4 and 8 are indexed, 32 + n is n-bit grey.
using PixelFormat = uint32_t;
inline constexpr PixelFormat kFormatIndexed8 = 8;
inline constexpr PixelFormat kFormatB555 = 16;  // Big-endian x-5-5-5.
inline constexpr PixelFormat kFormatRGB = 24;
inline constexpr PixelFormat kFormatARGB = 32;
inline constexpr PixelFormat kFormatL555 = "L555"_tag;
inline constexpr PixelFormat kFormatL565 = "L565"_tag;
inline constexpr PixelFormat kFormatBGR = "24BG"_tag;
inline constexpr PixelFormat kFormatBGRA = "BGRA"_tag;
inline constexpr PixelFormat kFormatABGR = "ABGR"_tag;
inline constexpr PixelFormat kFormatRGBA = "RGBA"_tag;
inline constexpr PixelFormat kFormatYUVS = "yuvs"_tag;  // Y0 Cb Y1 Cr, chroma offset by 128.
inline constexpr PixelFormat kFormatYUVU = "yuvu"_tag;  // The same with signed chroma.

// Codes in order of preference, ended by 0.
using PixelFormatList = PixelFormat**;
// The list that most decompressors make: room for 32 codes and the 0.
inline constexpr size_t kPixelFormatListBytes = 132;

inline constexpr int kGreyDepthOffset = 32;
constexpr bool IsGreyDepth(int depth) { return depth > kGreyDepthOffset; }
constexpr int BitsOfDepth(int depth) { return IsGreyDepth(depth) ? depth - kGreyDepthOffset : depth; }

using TransferMode = uint32_t;
inline constexpr TransferMode kModeCopy = 0;
inline constexpr TransferMode kModeBlend = 32;
inline constexpr TransferMode kModeTransparent = 36;
inline constexpr TransferMode kModeDitherFlag = 0x40;
inline constexpr TransferMode kModeStraightAlpha = 256;
inline constexpr TransferMode kModePremulWhiteAlpha = 257;
inline constexpr TransferMode kModePremulBlackAlpha = 258;
inline constexpr TransferMode kModeStraightAlphaBlend = 260;
inline constexpr TransferMode kModePremulColorAlpha = 261;

constexpr TransferMode WithoutDither(TransferMode mode) { return mode & ~kModeDitherFlag; }

FERROLINK_BEGIN_PACKED_RECORDS

struct DrawModeRecord {
  TransferMode mode;
  ColorRGB16 color;
};

struct PaletteEntry {
  uint16_t value;
  ColorRGB16 color;
};

// A colour table; its entries follow it in the block.
struct PaletteRecord {
  int32_t seed;
  uint16_t flags;
  int16_t last_index;

  static constexpr size_t BytesFor(size_t count) {
    return sizeof(PaletteRecord) + count * sizeof(PaletteEntry);
  }
  int Count() const { return last_index + 1; }
  PaletteEntry* Entries() { return reinterpret_cast<PaletteEntry*>(this + 1); }
  const PaletteEntry* Entries() const { return reinterpret_cast<const PaletteEntry*>(this + 1); }
};

// What `BuildColorLookup` makes for the current device; entries of four bytes follow it in the block.
//   From a colour table, 256 entries. For an indexed device the bytes are four indexes as below, for a
//   16-bit device both halves hold the colour as a native x-5-5-5 value, else the bytes are B, G, R, A.
//   Without one, 16384 entries indexed by an x-5-5-5 colour less its lowest bit: four device indexes,
//   the nearest colour first, whose mean comes near the colour.
struct ColorLookupRecord {
  static constexpr size_t kEntryBytes = 4;
  static constexpr size_t kIndexEntries = 256;
  static constexpr size_t kInverseEntries = 16384;

  uint8_t host[12];

  uint8_t* Entries() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* Entries() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// Set in the flags that `BuildColorLookup` answers when an indexed device shows other colours.
inline constexpr uint32_t kLookupNeedsRemap = 0x8000;

// The host's own data follow unless the region is a plain rectangle.
struct RegionRecord {
  int16_t size;
  Rect16 bounds;

  bool IsRectangle() const { return size == sizeof(RegionRecord); }
};

FERROLINK_END_RECORDS

using PaletteHandle = PaletteRecord**;
using ColorLookupHandle = ColorLookupRecord**;
using RegionHandle = RegionRecord**;

FERROLINK_BEGIN_POINTER_RECORDS

struct PixelMapRecord {
  uint8_t* base;
  uint16_t row_bytes_and_flags;  // Ask `PixelMapRowBytes`: a row may be longer than this can say.
  Rect16 bounds;
  uint8_t host1[18];  // Begins with the whole row bytes, or with zeros.
  int16_t pixel_size;
  uint8_t host2[4];
  PixelFormat pixel_format;  // 0 when the pixel size says it all.
  PaletteHandle color_table;
  uint8_t host3[4];

  PixelFormat Format() const { return pixel_format ? pixel_format : static_cast<PixelFormat>(pixel_size); }

  // The byte that holds pixel (x, y).
  uint8_t* Address(int x, int y, ptrdiff_t row_bytes) const {
    return base + (y - bounds.top) * row_bytes + (x - bounds.left) * pixel_size / 8;
  }
};

// One bit a pixel, the most significant leftmost.
struct MaskBitmapRecord {
  uint8_t* bits;
  int16_t row_bytes;
  Rect16 bounds;
};

struct GraphicsDeviceRecord {
  uint8_t host[22];
  PixelMapRecord** pixel_map;
};

// An offscreen world is a port too.
struct GraphicsPortRecord {
  static constexpr uint16_t kColorPortFlag = 0x8000;

  uint8_t host1[2];
  PixelMapRecord** pixel_map;
  uint16_t version;
  ColorRGB16** operation_color;
  uint8_t host2[4];
  Rect16 bounds;
  uint8_t host3[18];
  ColorRGB16 background_color;
};

FERROLINK_END_RECORDS

using PixelMapHandle = PixelMapRecord**;
using GraphicsDevice = GraphicsDeviceRecord**;
using GraphicsPort = GraphicsPortRecord*;

}  // namespace ferrolink
