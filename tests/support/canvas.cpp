/*
 * Sets a picture inside a larger world, fills the whole world with repeatable noise and keeps a
 * copy of that noise. A codec then draws at the picture's place, either through a host sequence or
 * by direct calls, and the pixels are read back for comparison. A difference from the kept noise
 * outside the picture shows that something was drawn there. Reading back and checking the surround
 * share one pixel reader.
 */
#include "tests/support/canvas.h"

#include <algorithm>

namespace ferrolink::test {
namespace {

constexpr int kRowsAround = 4;
constexpr int kColumnsAfter = 8;

}  // namespace

// The initialisers depend on the order of the members: the world is sized from the rectangle, and
// the noise from the world's bytes.
Canvas::Canvas(PixelFormat format, int width, int height, const host::Colors& colors, int left)
    : picture_{kRowsAround, static_cast<int16_t>(left), static_cast<int16_t>(kRowsAround + height),
               static_cast<int16_t>(left + width)},
      world_(
          host::World::Make(format, picture_.right + kColumnsAfter, picture_.bottom + kRowsAround, colors)),
      noise_(Random().Noise(world_->Bytes().size())) {
  std::ranges::copy(noise_, world_->Bytes().begin());
  before_ = Pixels();
}

host::DecompressionSequence Canvas::Begin(ImageDescHandle description,
                                          host::DecompressionOptions options) const {
  options.matrix.tx = picture_.left * kFixedOne;
  options.matrix.ty = picture_.top * kFixedOne;
  return {description, *world_, std::move(options)};
}

ResultCode Canvas::DrawStraight(ComponentInstance codec, ImageDescHandle description,
                                std::span<const uint8_t> frame, int32_t frame_number) const {
  CodecCapsRecord caps = {};
  Matrix3x3 matrix = kIdentityMatrix;
  matrix.tx = picture_.left * kFixedOne;
  matrix.ty = picture_.top * kFixedOne;
  DecompressParamBlock params = {.sequence_id = 1,
                                 .description = description,
                                 .data = frame.data(),
                                 .buffer_size = static_cast<int32_t>(frame.size()),
                                 .frame_number = frame_number,
                                 .stop_line = picture_.Height(),
                                 .conditions = kConditionFirstBand | kConditionLastBand,
                                 .capabilities = &caps,
                                 .destination = world_->Map(),
                                 .source_rect = Rect16::OfSize(picture_.Width(), picture_.Height()),
                                 .matrix = &matrix,
                                 .destination_rect = picture_};
  // The same parameter block serves both calls, so whatever the codec changes in it or in `caps`
  // while checking reaches the draw.
  if (const ResultCode error = host::Call(codec, ImageCodecCalls::kCheckDecompressRequest, &params))
    return error;
  return host::Call(codec, ImageCodecCalls::kDecompressBand, &params);
}

uint32_t Canvas::PixelIn(std::span<const uint8_t> bytes, int x, int y) const {
  const int bits = world_->Map().pixel_size;
  const uint8_t* const at = &bytes[y * world_->RowBytes() + x * bits / 8];
  // The leftmost pixel has the highest bits. At 4 bits, x = 3 lies in byte 1 and is shifted by 8 -
  // 4 - 12 % 8 = 0, the low half.
  if (bits < 8) return *at >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
  uint32_t value = 0;
  for (int i = 0; i < bits / 8; ++i) value = value << 8 | at[i];
  return value;
}

PixelValues Canvas::Pixels() const {
  PixelValues pixels;
  for (int y = picture_.top; y < picture_.bottom; ++y) {
    for (int x = picture_.left; x < picture_.right; ++x) pixels.push_back(PixelIn(world_->Bytes(), x, y));
  }
  return pixels;
}

bool Canvas::SurroundIsIntact(int margin) const {
  for (int y = 0; y < world_->Bounds().bottom; ++y) {
    for (int x = 0; x < world_->Bounds().right; ++x) {
      // The margin excuses columns to the right on the picture's own rows only, not above or below
      // them.
      const bool inside =
          y >= picture_.top && y < picture_.bottom && x >= picture_.left && x < picture_.right + margin;
      if (!inside && PixelIn(world_->Bytes(), x, y) != PixelIn(noise_, x, y)) return false;
    }
  }
  return true;
}

host::Colors DistinctColors(int count) {
  host::Colors colors;
  // Green alone, 255 - i, differs for each i from 0 to 255, which is why a count may not exceed
  // 256.
  for (int i = 0; i < count; ++i) colors.push_back(ColorRGB16::FromBytes(i * 37, 255 - i, i * 101 + 9));
  return colors;
}

}  // namespace ferrolink::test
