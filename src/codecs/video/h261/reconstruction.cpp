#include "codecs/video/h261/reconstruction.h"

#include <algorithm>

#include "codecs/video/h261/transform.h"

namespace ferrolink::h261 {
namespace {

// A square of the current frame, and the one of the reference that predicts it. The prediction has rows of
// its own length, since it may be a copy of the reference's edge.
struct Square {
  uint8_t* to;
  const uint8_t* from;
  ptrdiff_t row_bytes;
  ptrdiff_t from_row_bytes;

  Square Quarter(int index) const {
    const auto offset = [&](ptrdiff_t rows) { return (index / 2 * rows + index % 2) * kBlockSize; };
    return {to + offset(row_bytes), from + offset(from_row_bytes), row_bytes, from_row_bytes};
  }
};

struct MacroblockSquares {
  Square luma, cb, cr;
};

// Where a vector leads past the picture's edge, the prediction takes the nearest samples inside it.
struct EdgePrediction {
  uint8_t luma[kMacroblockSize * kMacroblockSize];
  uint8_t cb[kBlockSamples];
  uint8_t cr[kBlockSamples];
};

// The chrominance vector is half the luminance one, rounded towards zero.
MacroblockSquares Locate(const H261Decoder& decoder, Position origin, H261MotionVector vector,
                         EdgePrediction& edge) {
  const bool inside = decoder.format.HoldsMacroblockAt({origin.x + vector.x, origin.y + vector.y});
  const auto in_plane = [&](uint8_t* H261Frame::*plane, int divisor, uint8_t* edge_samples) {
    const int width = decoder.format.width / divisor, height = decoder.format.height / divisor;
    const int x = origin.x / divisor, y = origin.y / divisor;
    const int from_x = x + vector.x / divisor, from_y = y + vector.y / divisor;
    uint8_t* const to = decoder.current.*plane + y * width + x;
    const uint8_t* const reference = decoder.reference.*plane;
    if (inside) return Square{to, reference + from_y * width + from_x, width, width};

    const int side = kMacroblockSize / divisor;
    for (int row = 0; row < side; ++row) {
      const uint8_t* const line = reference + std::clamp(from_y + row, 0, height - 1) * width;
      for (int column = 0; column < side; ++column)
        edge_samples[row * side + column] = line[std::clamp(from_x + column, 0, width - 1)];
    }
    return Square{to, edge_samples, width, side};
  };
  return {in_plane(&H261Frame::luma, 1, edge.luma), in_plane(&H261Frame::cb, 2, edge.cb),
          in_plane(&H261Frame::cr, 2, edge.cr)};
}

template <int kSize>
void CopySquare(Square square) {
  for (int row = 0; row < kSize; ++row)
    std::memcpy(square.to + row * square.row_bytes, square.from + row * square.from_row_bytes, kSize);
}

constexpr auto H261CopyBlock = CopySquare<kBlockSize>;
constexpr auto H261CopyMacroblockLuma = CopySquare<kMacroblockSize>;

// Weighs each sample 1-2-1 with its neighbours, across and then down, and rounds once. At the block's edge
// the direction that would leave the block is not filtered.
[[gnu::always_inline]] inline void H261LoopFilter8x8(Block& block) {
  constexpr SampleRow kInnerColumns = {0, -1, -1, -1, -1, -1, -1, 0};
  Block across;
  for (int row = 0; row < kBlockSize; ++row) {
    const SampleRow centre = block.rows[row];
    const auto left = SampleRow(_mm_slli_si128(__m128i(centre), sizeof(int16_t)));
    const auto right = SampleRow(_mm_srli_si128(__m128i(centre), sizeof(int16_t)));
    across.rows[row] = 4 * centre + ((left + right - 2 * centre) & kInnerColumns);
  }
  for (int row = 0; row < kBlockSize; ++row) {
    const int reach = row == 0 || row == kBlockSize - 1 ? 0 : 1;
    block.rows[row] = (across.rows[row - reach] + 2 * across.rows[row] + across.rows[row + reach] + 8) >> 4;
  }
}

// The co-located prediction lies in a frame of the same layout as the square; a displaced one may not.
enum class Prediction { kNone, kColocated, kDisplaced, kLoopFiltered };

// `values` is read only for a coded block.
template <Prediction kPrediction, bool kCoded>
void BuildBlock(Square square, const Block* values) {
  Block block = {};
  if constexpr (kPrediction != Prediction::kNone) {
    const ptrdiff_t from_row_bytes =
        kPrediction == Prediction::kColocated ? square.row_bytes : square.from_row_bytes;
    for (int row = 0; row < kBlockSize; ++row)
      block.rows[row] = LoadSamples(square.from + row * from_row_bytes);
  }
  if constexpr (kPrediction == Prediction::kLoopFiltered) H261LoopFilter8x8(block);
  for (int row = 0; row < kBlockSize; ++row) {
    SampleRow samples = block.rows[row];
    if constexpr (kCoded) samples = SampleRow(_mm_adds_epi16(__m128i(samples), __m128i(values->rows[row])));
    _mm_storeu_si64(square.to + row * square.row_bytes, Clip(samples, samples));
  }
}

constexpr auto H261WriteBlock = BuildBlock<Prediction::kNone, true>;
constexpr auto H261AddBlock = BuildBlock<Prediction::kColocated, true>;
constexpr auto H261AddBlockMC = BuildBlock<Prediction::kDisplaced, true>;
constexpr auto H261AddBlockFiltered = BuildBlock<Prediction::kLoopFiltered, true>;
constexpr auto H261CopyBlockFiltered = BuildBlock<Prediction::kLoopFiltered, false>;

void ReconstructBlock(const H261MacroblockState& macroblock, int block, Square square) {
  const bool filtered = macroblock.type & kFiltered;
  if (!IsCoded(macroblock.pattern, block))
    return filtered ? H261CopyBlockFiltered(square, nullptr) : H261CopyBlock(square);

  Block values;
  TransformBlock(macroblock.blocks[block], values);
  if (macroblock.type & kIntra) return H261WriteBlock(square, &values);
  if (filtered) return H261AddBlockFiltered(square, &values);
  return macroblock.type & kHasVector ? H261AddBlockMC(square, &values) : H261AddBlock(square, &values);
}

}  // namespace

void H261ReconstructMacroblock(const H261Decoder& decoder, Position origin) {
  const H261MacroblockState& macroblock = decoder.macroblock;
  if (macroblock.type == kHasVector) return CopyMacroblock(decoder, origin, macroblock.vector);

  EdgePrediction edge;
  const auto [luma, cb, cr] = Locate(decoder, origin, macroblock.vector, edge);
  for (int block = 0; block < kLumaBlocks; ++block) ReconstructBlock(macroblock, block, luma.Quarter(block));
  ReconstructBlock(macroblock, kLumaBlocks, cb);
  ReconstructBlock(macroblock, kLumaBlocks + 1, cr);
}

void CopyMacroblock(const H261Decoder& decoder, Position origin, H261MotionVector vector) {
  EdgePrediction edge;
  const auto [luma, cb, cr] = Locate(decoder, origin, vector, edge);
  H261CopyMacroblockLuma(luma);
  H261CopyBlock(cb);
  H261CopyBlock(cr);
}

}  // namespace ferrolink::h261
