// The layout of an Animation frame. All numbers are big-endian.
//
// A frame is any number of auxiliary chunks and then the image chunk:
//   auxiliary chunk   chunk word, type, data
//   image chunk       chunk word, u16 header length (0 or 8), header, line data, end marker
//   header            u16 first coded line, 0, u16 number of coded lines (0: the height), u16 map width
//
// A line is coded in units: a pixel at 16 bits and more, else a group of pixels as a pixel map holds them.
// Units that a line does not code stay as they are in the destination.
#pragma once

#include <initializer_list>

#include "frame/records/byte_order.h"

namespace ferrolink::animation {

struct RLEChunkWord {
  static constexpr size_t kBytes = 4;
  static constexpr uint32_t kAuxiliary = 0x80000000;
  static constexpr uint32_t kKeyFrame = 0x40000000;
  static constexpr uint32_t kUnitCheck = 0x03000000;
  static constexpr uint32_t kMaxLength = 0x00FFFFFF;

  uint32_t bits;

  constexpr bool IsAuxiliary() const { return bits & kAuxiliary; }
  constexpr bool AsksForUnitCheck() const { return bits & kUnitCheck; }
  constexpr size_t Length() const { return bits & kMaxLength; }  // Of the whole chunk.
};

inline constexpr size_t kAuxiliaryStartBytes = 8;  // Chunk word and type.
inline constexpr size_t kChunkStartBytes = 6;      // Chunk word and header length.
inline constexpr size_t kHeaderBytes = 8;

// Holds an image chunk of depth 8 that says what lies at each point of the picture.
inline constexpr FourCharTag kImageMapAtom = "imap"_tag;
inline constexpr int kImageMapDepth = 8;

// Above depth 1 a line is a skip byte and then signed code bytes:
//   1 to 127     that many units follow        0    another skip byte follows
//   -128 to -2   one unit follows, to repeat   -1   the line ends
// A skip byte passes over one unit less than its value. A skip byte of 0 ends the line; where a line would
// begin it is the end marker.
inline constexpr int kMaxLiteral = 127;
inline constexpr int kMaxRun = 128;
inline constexpr int8_t kCodeSkip = 0;
inline constexpr int8_t kCodeEndOfLine = -1;
inline constexpr uint8_t kEndMarkerByte = 0;
inline constexpr int kMaxByteSkip = 254;

// At depth 1 each code is a word: a bit that starts a line, seven bits of units to skip, and a code byte as
// above, except that -1 only skips. The bit alone is the end marker.
inline constexpr uint16_t kLineStartBit = 0x8000;
inline constexpr uint16_t kEndMarkerWord = kLineStartBit;
inline constexpr int8_t kCodeSkipOnly = -1;
inline constexpr int kMaxWordSkip = 127;

constexpr bool IsCodedDepth(int depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

constexpr int UnitBytes(int depth) { return depth == 1 || depth == 16 ? 2 : depth == 24 ? 3 : 4; }
constexpr size_t EndMarkerBytes(int depth) {
  return depth == 1 ? sizeof kEndMarkerWord : sizeof kEndMarkerByte;
}

inline uint8_t* WriteEndMarker(uint8_t* out, int depth) {
  if (depth == 1) {
    StoreBig16(out, kEndMarkerWord);
  } else {
    *out = kEndMarkerByte;
  }
  return out + EndMarkerBytes(depth);
}

// Writes what follows the chunk word, up to the line data.
inline void WriteHeader(uint8_t* chunk, int first_line, int line_count, int map_width) {
  uint8_t* out = chunk + RLEChunkWord::kBytes;
  for (const int field : {int{kHeaderBytes}, first_line, 0, line_count, map_width}) {
    StoreBig16(out, static_cast<uint16_t>(field));
    out += sizeof(uint16_t);
  }
}

// What a frame that asks for the unit check must have in common with the frame before it.
constexpr int UnitCode(int depth) { return depth == 24 ? 4 : UnitBytes(depth) == 2 ? 2 : 3; }

struct LineShape {
  int depth;  // In bits, for grey too.
  int width;

  constexpr int Units() const { return DivideRoundingUp(width * depth, 8 * UnitBytes(depth)); }

  // The last unit may reach past the width. These count the units that do not, and its bits that do not.
  constexpr int WholeUnits() const { return width * depth / (8 * UnitBytes(depth)); }
  constexpr int TailBits() const { return width * depth % (8 * UnitBytes(depth)); }

  // The most that our encoders write for one line.
  constexpr int WorstCaseBytes() const {
    const int units = Units();
    if (depth == 1) return 4 * units + 2;         // At worst a code word for every unit.
    if (depth == 16) return (5 * units + 5) / 2;  // Skipping every other unit costs more than it saves.
    return units * UnitBytes(depth) + DivideRoundingUp(units, kMaxLiteral) + 2;
  }
};

}  // namespace ferrolink::animation
