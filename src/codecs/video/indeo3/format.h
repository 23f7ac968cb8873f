// The layout of an Indeo Video 3 frame. All numbers are little-endian.
#pragma once

#include <array>

#include "frame/records/numbers.h"

namespace ferrolink::indeo3 {

struct FrameHeader {
  uint32_t word0;
  uint32_t word1;
  uint32_t check;
  uint32_t bitstream_bytes;  // All that follows this header.

  constexpr uint32_t RightCheck() const { return word0 ^ word1 ^ bitstream_bytes ^ "FRMH"_tag; }
};

// Sixteen pairs of codebook numbers: the low nibble for a block's even codes, the high one for the odd.
using AlternateBooks = std::array<uint8_t, 16>;

// A null frame needs only the fields up to its data size.
struct BitstreamHeader {
  static constexpr uint16_t kSupportedVersion = 32;
  static constexpr uint16_t kUnsupportedFlags = 0x0032;
  static constexpr uint16_t kIntoSetA = 0x0200;
  static constexpr uint32_t kNullFrameSize = 0x80;

  uint16_t version;
  uint16_t flags;
  uint32_t data_size;
  int8_t book_offset;
  uint8_t unread1[3];
  uint16_t height, width;                 // The image description's count instead.
  uint32_t y_offset, v_offset, u_offset;  // From the start of this header.
  uint32_t unread2;
  AlternateBooks alternate_books;

  constexpr bool IsNullFrame() const { return data_size == kNullFrameSize; }
};

static_assert(sizeof(FrameHeader) == 16 && sizeof(BitstreamHeader) == 48);

// A plane's data are a 32-bit count of these, the vectors, and then the codes of its cell tree.
struct MotionVector {
  int8_t vertical, horizontal;
};

// Samples have seven bits. Chroma has one for each 4 x 4 luma samples.
inline constexpr uint8_t kSampleMask = 0x7F;
inline constexpr uint8_t kMiddleSample = 0x40;
inline constexpr int kChromaStep = 4;

inline constexpr int kLumaStripWidth = 160;
inline constexpr int kChromaStripWidth = 40;

// The sides of planes and cells are multiples of this.
inline constexpr int kCellUnit = 4;

// The tree's codes have two bits, and are packed into bytes that lie between the whole bytes of the cells.
// A cell starts in the motion tree, and once it has a predictor goes on in the VQ tree.
enum TreeCode : uint8_t {
  kSplitHorizontally = 0,
  kSplitVertically = 1,
  kIntra = 2,     // Motion tree.
  kInter = 3,     // Motion tree; a byte picks the vector.
  kNullCell = 2,  // VQ tree; a `NullCode` follows.
  kVQCell = 3,    // VQ tree; a byte gives the mode (high nibble) and the codebook.
};

enum NullCode : uint8_t { kNullCopy, kNullSkip };  // The other two end the plane.

// A block always has four codes. Its size is the mode's.
inline constexpr int kCodesPerBlock = 4;
enum Mode : uint8_t {
  kMode4x4 = 0,
  kMode4x4TwoBooks = 1,
  kMode4x8Intra = 3,
  kMode4x8IntraTwoBooks = 4,
  kMode8x8 = 10,
  kMode4x8Inter = 11,
};

// What a codebook makes of a code byte. To skip is to copy in an inter cell, and to leave alone otherwise.
enum CodeType : uint8_t {
  kQuad,
  kDyad,  // The next byte is the dyad for the left half.
  kCopyFirstTwo,
  kCopyUpToLast,
  kCopyRest,
  kCopyRestAndNext,
  kSkipBlock,
  kSkipTwoBlocks,
  kBlockRun,  // The next byte counts blocks to copy or, above `kLongestCopyRun`, to skip.
  kFillBlock  // The next byte is the sample, with `kFillNextToo`.
};

inline constexpr int kLongestCopyRun = 32;
inline constexpr uint8_t kFillNextToo = 0x80;

}  // namespace ferrolink::indeo3
