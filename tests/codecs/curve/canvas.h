// Draws streams through the host, and shows what came of it.
#pragma once

#include <gtest/gtest.h>

#include "host/imaging/decompression.h"
#include "tests/support/bytes.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::curve {

using namespace drawing;
using test::Bytes;

inline constexpr uint32_t kWhite = 0xFFFFFFFF;

inline VectorStream Hard() { return VectorStream().AntiAliasing(false).Color(kWhite); }
inline VectorStream Soft() { return VectorStream().Color(kWhite); }

// The picture is so large that only the world bounds it, under any matrix of the tests: 1000 pixels a side
// at least, and never smaller than the world, since drawing is clipped to the picture's placement.
inline ResultCode DrawInto(host::World& world, const Bytes& frame,
                           const host::DecompressionOptions& options = {}) {
  constexpr int kLeastSide = 1000;
  const Rect16 bounds = world.Bounds();
  const host::UniqueDescription description = host::NewDescription(
      kCurveCodecType, std::max<int>(kLeastSide, bounds.right), std::max<int>(kLeastSide, bounds.bottom), 32);
  if (!description) return ErrOutOfMemory;
  (*description)->data_size = static_cast<int32_t>(frame.size());
  return host::DecompressionSequence(description.get(), world, options).Draw(frame);
}

inline host::UniqueWorld Drawn(const VectorStream& stream, int width, int height,
                               const host::DecompressionOptions& options = {},
                               PixelFormat format = kFormatBGRA) {
  host::UniqueWorld world = host::World::Make(format, width, height);
  EXPECT_EQ(DrawInto(*world, stream.Bytes(), options), ResultOK);
  return world;
}

inline int Green(const host::World& world, int x, int y) { return host::GreenOf(world.View().At(x, y)); }

inline std::vector<int> Greens(const host::World& world, int y) {
  std::vector<int> row;
  for (int x = world.Bounds().left; x < world.Bounds().right; ++x) row.push_back(Green(world, x, y));
  return row;
}

// '#' for white, '.' for black and '+' for the rest, with a space between rows.
inline std::string Sketch(const host::World& world) {
  std::string text;
  for (int y = world.Bounds().top; y < world.Bounds().bottom; ++y) {
    if (!text.empty()) text += ' ';
    for (const int green : Greens(world, y)) text += green == 255 ? '#' : green == 0 ? '.' : '+';
  }
  return text;
}

}  // namespace ferrolink::curve
