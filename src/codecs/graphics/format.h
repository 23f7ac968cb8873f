// The layout of a Graphics frame: a header, then ops that code 8-bit indexes in blocks of 4 x 4, block row
// by block row. No op covers blocks of two rows. Numbers are big-endian.
#pragma once

#include <array>

#include "frame/records/byte_order.h"

namespace ferrolink::graphics {

inline constexpr int kCodedDepth = 8;
inline constexpr int kBlockSide = 4;
inline constexpr int kBlockPixels = kBlockSide * kBlockSide;

constexpr int BlocksFor(int pixels) { return (pixels + kBlockSide - 1) / kBlockSide; }

// The header is one word: flags over the frame's length, which counts the header too.
inline constexpr size_t kHeaderBytes = 4;
inline constexpr uint32_t kMaxFrameLength = 0x00FFFFFF;

constexpr uint32_t LengthOf(uint32_t header) { return header & kMaxFrameLength; }

enum HeaderFlags : uint32_t {
  kHeaderNoSkips = 0x80000000,
  kHeaderHasPrevious = 0x40000000,
  kHeaderNoRepeats = 0x20000000,
  kHeaderExtended = 0x10000000,  // A u32 length that counts itself follows, and bytes that nobody reads.
};

// With neither flag, the colour caches go on filling where the frame before left off.
inline constexpr uint32_t kHeaderResetsCaches = kHeaderNoSkips | kHeaderHasPrevious;

// An op byte is `kkkvnnnn`: the kind of its run, a variant, and the count less one.
enum class RunKind : uint8_t {
  kSkip,
  kRepeat,      // Of the block to the left.
  kPairRepeat,  // Of the two blocks to the left; the count is of pairs.
  kFill,        // The colour follows.
  kTwoColor,    // These three are followed by their set of colours, which enters their cache,
  kFourColor,   // and then by the colour numbers of each block.
  kEightColor,
  kSixteenColor,  // The indexes of each block follow. The variant means nothing.
  kNone,
};

// The variant of the first four kinds: the next byte is the count less one.
inline constexpr uint8_t kOpLongCount = 0x10;
// The variant of the kinds with a set: a byte that names an entry of the cache stands in its place.
inline constexpr uint8_t kOpCachedSet = 0x10;

inline constexpr int kMaxShortCount = 16;
inline constexpr int kMaxLongCount = 256;
inline constexpr int kCacheEntries = 256;

constexpr RunKind KindOf(uint8_t op) { return static_cast<RunKind>(op >> 5); }
constexpr int ShortCountOf(uint8_t op) { return op % kMaxShortCount + 1; }
constexpr uint8_t OpByte(RunKind kind, int short_count = 1) {
  return static_cast<uint8_t>(static_cast<int>(kind) << 5 | (short_count - 1));
}
constexpr int MaxCount(RunKind kind) { return kind <= RunKind::kFill ? kMaxLongCount : kMaxShortCount; }

// No block takes more than a sixteen-colour op of its own.
inline constexpr int kMaxBlockBytes = 1 + kBlockPixels;

// The most that our compressor makes of a block row: sixteen-colour runs from end to end.
constexpr size_t WorstCaseRowBytes(int blocks) { return blocks * kBlockPixels + blocks / kMaxShortCount + 1; }

// The colour numbers of a block with a set of `kColors`. Each row holds its four, the leftmost highest.
template <int kColors>
struct ColorNumbers {
  static constexpr int kBits = std::countr_zero(unsigned{kColors});
  static constexpr size_t kBytes = kBlockPixels * kBits / 8;

  std::array<uint32_t, kBlockSide> rows;

  // Rows are stored one after the other. With eight colours there are three words instead, each a row of 12
  // bits and then a third of the last row.
  static ColorNumbers Load(const uint8_t* from) {
    if constexpr (kColors == 2) {
      return {{from[0] / 16u, from[0] % 16u, from[1] / 16u, from[1] % 16u}};
    } else if constexpr (kColors == 4) {
      return {{from[0], from[1], from[2], from[3]}};
    } else {
      const uint32_t a = LoadBig16(from), b = LoadBig16(from + 2), c = LoadBig16(from + 4);
      return {{a >> 4, b >> 4, c >> 4, (a & 15) << 8 | (b & 15) << 4 | (c & 15)}};
    }
  }

  void Store(uint8_t* to) const {
    if constexpr (kColors == 2) {
      StoreBig16(to, rows[0] << 12 | rows[1] << 8 | rows[2] << 4 | rows[3]);
    } else if constexpr (kColors == 4) {
      StoreBig32(to, rows[0] << 24 | rows[1] << 16 | rows[2] << 8 | rows[3]);
    } else {
      for (int y = 0; y < 3; ++y) StoreBig16(to + 2 * y, rows[y] << 4 | (rows[3] >> (8 - 4 * y) & 15));
    }
  }
};

}  // namespace ferrolink::graphics
