// The layout of an ITU-T H.261 picture. It is made of groups of blocks (GOBs), each three rows of eleven
// macroblocks, each of those four luminance blocks, a Cb block and a Cr block of 8 x 8 samples.
//
//   picture     start code, group number 0, TR, PTYPE, spare bytes, GOBs
//   GOB         start code, group number, GQUANT, spare bytes, macroblocks
//   macroblock  MBA, MTYPE, [MQUANT], [MVD, MVD], [CBP], coded blocks
//   block       [intra DC], TCOEFF codes, EOB
#pragma once

#include <array>

#include "frame/records/numbers.h"

namespace ferrolink::h261 {

inline constexpr uint32_t kStartCode = 1;
inline constexpr int kStartCodeBits = 16;
inline constexpr int kGroupNumberBits = 4;
inline constexpr int kPictureGroupNumber = 0;
inline constexpr uint32_t kPictureStartCode = kStartCode << kGroupNumberBits | kPictureGroupNumber;
inline constexpr int kPictureStartCodeBits = kStartCodeBits + kGroupNumberBits;
inline constexpr int kTemporalReferenceBits = 5;
inline constexpr int kPictureTypeBits = 6;
inline constexpr int kSpareBits = 8;  // Each spare byte follows a 1 bit, and a 0 bit ends them.
inline constexpr int kQuantiserBits = 5;
inline constexpr int kIntraDcBits = 8;
inline constexpr int kEscapeRunBits = 6;
inline constexpr int kEscapeLevelBits = 8;

// The middle DC level is coded as 255, since its own bits could complete a start code.
inline constexpr int kMiddleDcLevel = 128;
inline constexpr int kMiddleDcCode = 255;

inline constexpr int kBlockSize = 8;
inline constexpr int kBlockSamples = kBlockSize * kBlockSize;
inline constexpr int kMacroblockSize = 16;
inline constexpr int kLumaBlocks = 4;
inline constexpr int kBlocksPerMacroblock = 6;
inline constexpr int kGobColumns = 11;
inline constexpr int kGobRows = 3;
inline constexpr int kMacroblocksPerGob = kGobColumns * kGobRows;
inline constexpr uint8_t kNeutralChroma = 128;

// A coded block pattern has a bit for each block, the first block highest.
inline constexpr int kAllBlocks = 0x3F;
constexpr bool IsCoded(int pattern, int block) { return pattern & (0x20 >> block); }

// In luminance samples.
struct Position {
  int x, y;
};

// In luminance samples, each from -16 to 15.
struct H261MotionVector {
  int x, y;
};

// Where the GOBs lie in a picture, and the macroblocks in a GOB, in luminance samples. CIF has two columns
// of GOBs; QCIF has the left one only.
struct H261GobOffsetTable {
  static constexpr int kMostGobs = 12;

  std::array<Position, kMostGobs> gobs;
  std::array<Position, kMacroblocksPerGob> macroblocks;
};

struct H261PictureFormat {
  int width;
  int height;
  int gob_count;
  bool cif;

  // QCIF has the odd group numbers.
  constexpr int GobIndex(int group_number) const { return cif ? group_number - 1 : (group_number - 1) / 2; }

  constexpr bool HoldsMacroblockAt(Position at) const {
    return at.x >= 0 && at.y >= 0 && at.x + kMacroblockSize <= width && at.y + kMacroblockSize <= height;
  }
};

inline constexpr H261PictureFormat kCif = {352, 288, 12, true};
inline constexpr H261PictureFormat kQcif = {176, 144, 3, false};

// A macroblock type (MTYPE) is the set of what the macroblock has.
enum MacroblockTypeFlags : uint8_t {
  kIntra = 0x1,  // No prediction, and all six blocks.
  kHasQuantiser = 0x2,
  kHasVector = 0x4,
  kHasPattern = 0x8,
  kFiltered = 0x10,
};

struct Frequency {
  uint8_t row, column;
};

// The order in which a block's coefficients are sent: to and fro along the diagonals, first to the right.
inline constexpr auto kZigzag = [] {
  std::array<Frequency, kBlockSamples> order = {};
  size_t next = 0;
  for (int diagonal = 0; next < order.size(); ++diagonal) {
    for (int step = 0; step <= diagonal; ++step) {
      const int row = diagonal % 2 ? step : diagonal - step;
      const int column = diagonal - row;
      if (row < kBlockSize && column < kBlockSize)
        order[next++] = {static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
    }
  }
  return order;
}();

}  // namespace ferrolink::h261
