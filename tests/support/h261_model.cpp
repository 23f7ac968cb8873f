/*
 * Rebuilds H.261 pictures block by block, with a real-valued transform beside the fixed-point one.
 * Reconstruct drives the work: it predicts each block from the reference picture, adds the
 * dequantised and inversely transformed levels where the pattern names the block, and stores the
 * clipped sum in the current picture. Both transforms go through one helper that handles rows and
 * then columns. Only the cosine table outlives a call; the pictures belong to the caller.
 */
#include "tests/support/h261_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ferrolink::test::h261 {
namespace {

uint8_t Clip(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Applies a transform of eight values to every row, then to every column.
template <class Value, class Transform>
std::array<Value, kBlockSamples> BothWays(std::array<Value, kBlockSamples> block, Transform transform) {
  // The first pair walks along rows, the second along columns. The fixed-point transform rounds as
  // it goes, so swapping the passes could change its results.
  for (const auto& [line_step, step] : {std::pair{8, 1}, std::pair{1, 8}}) {
    for (int line = 0; line < 8; ++line) {
      // Dct adds its products to y, which therefore has to start at zero.
      Value x[8], y[8] = {};
      for (int k = 0; k < 8; ++k) x[k] = block[line * line_step + k * step];
      transform(x, y);
      for (int k = 0; k < 8; ++k) block[line * line_step + k * step] = y[k];
    }
  }
  return block;
}

// The weights are orthonormal, so the inverse uses the same table with its indices swapped. A flat
// block of tens becomes 80 in the first coefficient and 0 elsewhere.
RealBlock Dct(const Samples& input, bool inverse) {
  static const auto basis = [] {
    std::array<double[8], 8> weights;
    for (int u = 0; u < 8; ++u) {
      for (int k = 0; k < 8; ++k)
        weights[u][k] = std::cos((2 * k + 1) * u * std::numbers::pi / 16) / (u ? 2 : std::sqrt(8));
    }
    return weights;
  }();
  RealBlock block;
  std::ranges::copy(input, block.begin());
  return BothWays(block, [inverse, weights = basis.data()](const double* x, double* y) {
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 8; ++j) y[i] += x[j] * (inverse ? weights[j][i] : weights[i][j]);
    }
  });
}

// Even inputs make e0 to e3 and odd ones o0 to o3; each output and its mirror are a sum and a
// difference of the two kinds. With x[0] alone set, all eight outputs equal it.
void FixedTransform(const int64_t* x, int64_t* y) {
  const auto times = [](int64_t value, int factor) -> int64_t {
    // Factors have ten fractional bits. The product is cut to 32 bits before the shift, which
    // rounds down: with 1448, 3 gives 4344 >> 10 = 4 and -3 gives -5.
    return static_cast<int32_t>(value * factor) >> 10;
  };
  const int64_t a = x[1] + x[5] - x[3] - x[7], b = 2 * (x[3] - x[5]), c = times(x[7], 2896);
  const int64_t d = times(c + b, 946), e = times(b - c, -392), f = times(x[5] - x[7], 1448);
  const int64_t o0 = times(d + a + f, 1004), o1 = times(a - f + e, 569);
  const int64_t o2 = times(d - a - f, 200), o3 = times(e - a + f, 851);
  const int64_t p = times(x[6], 1448), s = times(x[4], 724);
  const int64_t q = times(x[2] - x[6] - p, -392), r = times(p + x[2] - x[6], 946);
  const int64_t e0 = x[0] + s + r, e1 = x[0] - s + q, e2 = x[0] - s - q, e3 = x[0] + s - r;
  std::ranges::copy(std::array{e0 + o0, e2 - o3, e1 + o1, e3 - o2, e3 + o2, e1 - o1, e2 + o3, e0 - o0}, y);
}

Samples LoopFilter(const Samples& in) {
  Samples out;
  for (int i = 0; i < kBlockSamples; ++i) {
    // A step of 0 at the block's edge makes a sample its own neighbour, so edges are smoothed only
    // along their own direction and corners stay as they are.
    const int across = i % 8 == 0 || i % 8 == 7 ? 0 : 1;
    const int down = i / 8 == 0 || i / 8 == 7 ? 0 : 8;
    const auto row = [&](int at) { return in[at - across] + 2 * in[at] + in[at + across]; };
    out[i] = (row(i - down) + 2 * row(i) + row(i + down) + 8) / 16;
  }
  return out;
}

struct BlockPlace {
  int plane, x, y;
};

BlockPlace PlaceOf(Position origin, int block, H261MotionVector vector) {
  // Chroma has half the resolution. The division drops fractions towards zero, so a vector of -3
  // becomes -1.
  if (block >= kLumaBlocks) return {block - 3, origin.x / 2 + vector.x / 2, origin.y / 2 + vector.y / 2};
  return {0, origin.x + block % 2 * 8 + vector.x, origin.y + block / 2 * 8 + vector.y};
}

}  // namespace

Picture::Picture(const H261PictureFormat& picture_format) : format(picture_format) {
  const Plane chroma = {format.width / 2, Bytes(format.width * format.height / 4, 128)};
  planes = {Plane{format.width, Bytes(format.width * format.height)}, chroma, chroma};
}

Bytes Picture::Pixels(PixelFormat pixel_format, int width, int height) const {
  const auto weigh = [](int chroma, int thousandths) {
    // Rounds to the nearest integer, as the division truncates: with 1402, a chroma of 129 gives
    // 1902 / 1000 = 1 and one of 127 gives -1.
    return ((chroma - 128) * thousandths + (chroma < 128 ? -500 : 500)) / 1000;
  };
  Bytes pixels(width * height * (pixel_format == kFormatARGB ? 4 : 2));
  uint8_t* to = pixels.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t luma = planes[0].At(x, y), cb = planes[1].At(x / 2, y / 2),
                    cr = planes[2].At(x / 2, y / 2);
      if (pixel_format == kFormatARGB) {
        *to++ = 0;
        *to++ = Clip(luma + weigh(cr, 1402));
        *to++ = Clip(luma - weigh(cb, 344) - weigh(cr, 714));
        *to++ = Clip(luma + weigh(cb, 1772));
      } else {
        *to++ = luma;
        *to++ = (x % 2 ? cr : cb) - (pixel_format == kFormatYUVU ? 128 : 0);
      }
    }
  }
  return pixels;
}

RealBlock ForwardDct(const Samples& samples) { return Dct(samples, false); }
RealBlock InverseDct(const Samples& coefficients) { return Dct(coefficients, true); }

Samples Dequantise(const Levels& levels, int quantiser, bool intra) {
  Samples coefficients = {};
  for (int position = 0; position < kBlockSamples; ++position) {
    const int level = levels[position];
    if (level == 0 || quantiser == 0) continue;
    const int sign = level < 0 ? -1 : 1;
    // Before the clamp the result is odd: quantiser 4 and level 3 give 4 * 7 - 1 = 27, quantiser 5
    // and level -2 give 5 * -5 = -25.
    const int value = quantiser * (2 * level + sign) - (quantiser % 2 ? 0 : sign);
    coefficients[kZigzag[position].row * 8 + kZigzag[position].column] = std::clamp(value, -2048, 2047);
  }
  // The first intra level has a step of 8 whatever the quantiser, so this replaces what the loop
  // stored.
  if (intra) coefficients[0] = 8 * levels[0];
  return coefficients;
}

// Scales the coefficients first, so that one shift finishes the job. A lone first coefficient of
// 80 becomes 10240, both passes spread it unchanged, and (10240 + 512) >> 10 gives 10 everywhere.
Samples FixedInverseDct(const Samples& coefficients) {
  std::array<int64_t, kBlockSamples> block;
  for (int i = 0; i < kBlockSamples; ++i)
    block[i] = std::lround(coefficients[i] * (i == 0 ? 128 : i < 8 || i % 8 == 0 ? 181.01933598375618 : 256));
  Samples samples;
  std::ranges::transform(BothWays(block, FixedTransform), samples.begin(),
                         [](int64_t value) { return static_cast<int32_t>(value + 512) >> 10; });
  return samples;
}

Samples Predict(const Picture& reference, Position origin, int block, uint8_t type, H261MotionVector vector) {
  Samples samples = {};
  if (type & kIntra) return samples;
  const auto [plane, x, y] = PlaceOf(origin, block, vector);
  // Beyond the picture's edge, the edge itself.
  const Plane& from = reference.planes[plane];
  const int height = static_cast<int>(from.samples.size()) / from.width;
  for (int i = 0; i < kBlockSamples; ++i)
    samples[i] = from.At(std::clamp(x + i % 8, 0, from.width - 1), std::clamp(y + i / 8, 0, height - 1));
  return type & kFiltered ? LoopFilter(samples) : samples;
}

// The two pictures must be different ones: blocks are stored at once, and a later vector may point
// at them.
void Reconstruct(const Picture& reference, Position origin, const Macroblock& macroblock, Picture& current) {
  for (int block = 0; block < kBlocksPerMacroblock; ++block) {
    const Samples prediction = Predict(reference, origin, block, macroblock.type, macroblock.vector);
    Samples values = {};
    // Bit 5 belongs to block 0 and bit 0 to block 5. Without its bit a block is the bare
    // prediction, which is zeros for an intra macroblock.
    if (macroblock.pattern & 32 >> block)
      values = FixedInverseDct(
          Dequantise(macroblock.levels[block], macroblock.quantiser, macroblock.type & kIntra));
    const auto [plane, x, y] = PlaceOf(origin, block, {});
    for (int i = 0; i < kBlockSamples; ++i)
      current.planes[plane].At(x + i % 8, y + i / 8) = Clip(prediction[i] + values[i]);
  }
}

}  // namespace ferrolink::test::h261
