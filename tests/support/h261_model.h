// H.261 reconstruction one sample at a time, which shares no arithmetic with the decoder.
#pragma once

#include "codecs/video/h261/format.h"
#include "frame/records/graphics.h"
#include "tests/support/bytes.h"

namespace ferrolink::test::h261 {

using namespace ferrolink::h261;

struct Plane {
  int width;
  Bytes samples;

  uint8_t& At(int x, int y) { return samples.at(y * width + x); }
  uint8_t At(int x, int y) const { return samples.at(y * width + x); }
};

struct Picture {
  explicit Picture(const H261PictureFormat& picture_format);  // Black.

  // The top left corner as rows of `yuvs`, `yuvu` or 32-bit pixels, without gaps.
  Bytes Pixels(PixelFormat pixel_format, int width, int height) const;
  Bytes Pixels(PixelFormat pixel_format) const { return Pixels(pixel_format, format.width, format.height); }

  H261PictureFormat format;
  std::array<Plane, 3> planes;  // Y, Cb, Cr.
};

using Levels = std::array<int, kBlockSamples>;        // In zigzag order.
using Samples = std::array<int, kBlockSamples>;       // Row by row.
using RealBlock = std::array<double, kBlockSamples>;  // Row by row.

struct Macroblock {
  int index = 0;
  uint8_t type = kIntra;
  int quantiser = 0;  // The one in force, whether or not the type sends it.
  H261MotionVector vector = {};
  int pattern = kAllBlocks;
  std::array<Levels, kBlocksPerMacroblock> levels = {};
};

// The DCT and its inverse as the standard defines them.
RealBlock ForwardDct(const Samples& samples);
RealBlock InverseDct(const Samples& coefficients);

Samples Dequantise(const Levels& levels, int quantiser, bool intra);
Samples FixedInverseDct(const Samples& coefficients);

// One block of the macroblock at `origin`, as the type and the vector predict it.
Samples Predict(const Picture& reference, Position origin, int block, uint8_t type, H261MotionVector vector);
void Reconstruct(const Picture& reference, Position origin, const Macroblock& macroblock, Picture& current);

}  // namespace ferrolink::test::h261
