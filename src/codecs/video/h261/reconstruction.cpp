#include "codecs/video/h261/reconstruction.h"

#include "codecs/video/h261/transform.h"

namespace ferrolink::h261 {
namespace {

// A square of the current frame, and the one of the reference that predicts it.
struct Square {
  uint8_t* to;
  const uint8_t* from;
  ptrdiff_t row_bytes;

  Square Quarter(int index) const {
    const ptrdiff_t offset = (index / 2 * row_bytes + index % 2) * kBlockSize;
    return {to + offset, from + offset, row_bytes};
  }
};

struct MacroblockSquares {
  Square luma, cb, cr;
};

// The chrominance vector is half the luminance one, rounded towards zero.
MacroblockSquares Locate(const H261Decoder& decoder, Position origin, H261MotionVector vector) {
  const auto in_plane = [&](uint8_t* H261Frame::*plane, int divisor) {
    const ptrdiff_t row_bytes = decoder.format.width / divisor;
    const ptrdiff_t offset = origin.y / divisor * row_bytes + origin.x / divisor;
    const ptrdiff_t motion = vector.y / divisor * row_bytes + vector.x / divisor;
    return Square{decoder.current.*plane + offset, decoder.reference.*plane + offset + motion, row_bytes};
  };
  return {in_plane(&H261Frame::luma, 1), in_plane(&H261Frame::cb, 2), in_plane(&H261Frame::cr, 2)};
}

template <int kSize>
void CopySquare(Square square) {
  for (int row = 0; row < kSize; ++row)
    std::memcpy(square.to + row * square.row_bytes, square.from + row * square.row_bytes, kSize);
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

enum class Prediction { kNone, kPlain, kLoopFiltered };

// `values` is read only for a coded block.
template <Prediction kPrediction, bool kCoded>
void BuildBlock(Square square, const Block* values) {
  Block block = {};
  if constexpr (kPrediction != Prediction::kNone) {
    for (int row = 0; row < kBlockSize; ++row)
      block.rows[row] = LoadSamples(square.from + row * square.row_bytes);
  }
  if constexpr (kPrediction == Prediction::kLoopFiltered) H261LoopFilter8x8(block);
  for (int row = 0; row < kBlockSize; ++row) {
    SampleRow samples = block.rows[row];
    if constexpr (kCoded) samples = SampleRow(_mm_adds_epi16(__m128i(samples), __m128i(values->rows[row])));
    _mm_storeu_si64(square.to + row * square.row_bytes, Clip(samples, samples));
  }
}

constexpr auto H261WriteBlock = BuildBlock<Prediction::kNone, true>;
constexpr auto H261AddBlock = BuildBlock<Prediction::kPlain, true>;
constexpr auto H261AddBlockFiltered = BuildBlock<Prediction::kLoopFiltered, true>;
constexpr auto H261CopyBlockFiltered = BuildBlock<Prediction::kLoopFiltered, false>;

void ReconstructBlock(const H261MacroblockState& macroblock, int block, Square square) {
  const bool filtered = macroblock.type & kFiltered;
  if (!IsCoded(macroblock.pattern, block))
    return filtered ? H261CopyBlockFiltered(square, nullptr) : H261CopyBlock(square);

  Block values;
  TransformBlock(macroblock.blocks[block], values);
  if (macroblock.type & kIntra) return H261WriteBlock(square, &values);
  return filtered ? H261AddBlockFiltered(square, &values) : H261AddBlock(square, &values);
}

}  // namespace

void H261ReconstructMacroblock(const H261Decoder& decoder, Position origin) {
  const H261MacroblockState& macroblock = decoder.macroblock;
  if (macroblock.type == kHasVector) return CopyMacroblock(decoder, origin, macroblock.vector);

  const auto [luma, cb, cr] = Locate(decoder, origin, macroblock.vector);
  for (int block = 0; block < kLumaBlocks; ++block) ReconstructBlock(macroblock, block, luma.Quarter(block));
  ReconstructBlock(macroblock, kLumaBlocks, cb);
  ReconstructBlock(macroblock, kLumaBlocks + 1, cr);
}

void CopyMacroblock(const H261Decoder& decoder, Position origin, H261MotionVector vector) {
  const auto [luma, cb, cr] = Locate(decoder, origin, vector);
  H261CopyMacroblockLuma(luma);
  H261CopyBlock(cb);
  H261CopyBlock(cr);
}

}  // namespace ferrolink::h261
