/*
 * Computes the constant tables behind kSharedTables at compile time: colour amounts, macroblock
 * positions, dequantised levels, coefficient places and code lookups. Each builder fills one kind
 * of table and H261CreateSharedTables gathers the results. The dequantiser and geometry tables
 * work as a pair, because H261Dezigzag takes a place and a scale from one and looks up the scaled
 * level in the other.
 */
#include "codecs/video/h261/shared_tables.h"

#include <numbers>

namespace ferrolink::h261 {
namespace {

constexpr H261ColorTables ColorTables() {
  // The 500 takes the sign of the product because division truncates towards zero. One step above
  // neutral at 1772 gives 2272 / 1000 = 2; one step below gives -2, stored as 0xFFFE in both
  // lanes.
  const auto weigh = [](int sample, int thousandths) {
    const int product = (sample - kNeutralChroma) * thousandths;
    const auto amount = static_cast<uint16_t>((product + (product < 0 ? -500 : 500)) / 1000);
    constexpr int kLaneBits = 16;  // One 16-bit lane for each of the two pixels.
    return uint32_t{amount} << kLaneBits | amount;
  };
  H261ColorTables tables = {};
  for (int sample = 0; sample < H261ColorTables::kSamples; ++sample) {
    tables.cr_to_red[sample] = weigh(sample, 1402);
    tables.cb_to_green[sample] = weigh(sample, 344);
    tables.cr_to_green[sample] = weigh(sample, 714);
    tables.cb_to_blue[sample] = weigh(sample, 1772);
  }
  return tables;
}

constexpr H261GobOffsetTable GobOffsets(bool cif) {
  H261GobOffsetTable table = {};
  constexpr int kGobWidth = kGobColumns * kMacroblockSize, kGobHeight = kGobRows * kMacroblockSize;
  // In CIF two GOBs lie side by side, so index 3 is the right one of the second pair. In QCIF they
  // are stacked.
  for (int gob = 0; gob < H261GobOffsetTable::kMostGobs; ++gob)
    table.gobs[gob] =
        cif ? Position{gob % 2 * kGobWidth, gob / 2 * kGobHeight} : Position{0, gob * kGobHeight};
  for (int macroblock = 0; macroblock < kMacroblocksPerGob; ++macroblock)
    table.macroblocks[macroblock] = {macroblock % kGobColumns * kMacroblockSize,
                                     macroblock / kGobColumns * kMacroblockSize};
  return table;
}

constexpr H261DequantTables DequantTables() {
  H261DequantTables tables = {};
  for (int quantiser = 0; quantiser < kQuantisers; ++quantiser) {
    for (int byte = 0; byte < kLevels; ++byte) {
      // The index is the level's byte as two's complement, so 255 stands for level -1.
      const int value = ReconstructionLevel(quantiser, static_cast<int8_t>(byte));
      const double rounded = value * (256 / std::numbers::sqrt2) + (value < 0 ? -0.5 : 0.5);
      // The second scale is rounded after multiplying, which keeps more precision than a factor of
      // 181: a value of 100 gives 18102, not 18100.
      tables[quantiser][byte] = {value * 256, static_cast<int32_t>(rounded)};
    }
  }
  return tables;
}

constexpr H261GeometryContext GeometryContext() {
  H261GeometryContext places = {};
  for (int position = 0; position < kBlockSamples; ++position) {
    const auto [row, column] = kZigzag[position];
    // The index is transposed, so that TransformRows can load one column's coefficients for four
    // rows as a single vector. The smaller scale supplies the DCT's 1/sqrt 2 where just one
    // coordinate is zero; where both are, H261Dezigzag halves instead.
    places[position] = {.index = static_cast<uint8_t>(column * kBlockSize + row),
                        .scale = (row == 0) != (column == 0) ? kScale181 : kScale256,
                        .lines = FirstLines(row + 1, column + 1)};
  }
  return places;
}

constexpr H261VlcTables VlcTables() {
  H261VlcTables tables;
  // Among the long codes, the gaps are as long as their neighbours.
  for (uint32_t gap = 0b1000; gap < 0b1111; ++gap) tables.mba.Add({kUndefinedMba, {gap, 11}});
  tables.mvd.Add({kUndefinedMvd, "0000 0011 000"});

  for (const auto& code : kMbaCodes) tables.mba.Add(code);
  for (const auto& code : kMtypeCodes) tables.mtype.Add(code);
  for (const auto& code : kMvdCodes) tables.mvd.Add(code);
  for (const auto& code : kCbpCodes) tables.cbp.Add(code);
  for (const auto& [value, word] : kTcoeffCodes) {
    // Entries of level 0 have no sign bit. The others are entered twice, with a final 0 for the
    // positive level and a final 1 for the negative.
    if (value.level == 0) {
      tables.tcoeff.Add({value, word});
    } else {
      tables.tcoeff.Add({value, word.Followed(false)});
      tables.tcoeff.Add({{value.run, static_cast<int8_t>(-value.level)}, word.Followed(true)});
    }
  }
  return tables;
}

// Only the compiler runs this, so nothing of it is left in the library but its result.
consteval H261SharedTables H261CreateSharedTables() {
  H261SharedTables tables = {};
  tables.colors = ColorTables();
  tables.qcif_offsets = GobOffsets(false);
  tables.cif_offsets = GobOffsets(true);
  tables.dequant = DequantTables();
  tables.geometry = GeometryContext();
  tables.vlc = VlcTables();
  return tables;
}

}  // namespace

constexpr H261SharedTables kSharedTables = H261CreateSharedTables();

}  // namespace ferrolink::h261
