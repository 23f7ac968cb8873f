#include "effects/push_slide_motion.h"

namespace ferrolink::effects {
namespace {

// The whole number nearest to a `Fixed16`, halves up.
int32_t Nearest(Fixed16 value) { return static_cast<int32_t>((int64_t{value} + 0x8000) >> 16); }

Fixed16 Travelled(Fixed16 percent, int32_t size) { return FixedProduct(percent, size << 16); }

}  // namespace

void PlacePush(Fixed16 angle, Fixed16 percent, int32_t width, int32_t height, EffectPlacement& placement) {
  PictureOffset& old_picture = placement.old_picture;
  PictureOffset& new_picture = placement.new_picture;
  if (angle == kAngleOfSide[0]) {
    old_picture = {0, Nearest(Travelled(percent, height))};
    new_picture = {0, old_picture.y - height};
  } else if (angle == kAngleOfSide[1]) {
    old_picture = {-Nearest(Travelled(percent, width)), 0};
    new_picture = {old_picture.x + width, 0};
  } else if (angle == kAngleOfSide[2]) {
    old_picture = {0, -Nearest(Travelled(percent, height))};
    new_picture = {0, old_picture.y + height};
  } else if (angle == kAngleOfSide[3]) {
    old_picture = {Nearest(Travelled(percent, width)), 0};
    new_picture = {old_picture.x - width, 0};
  }
}

Fixed16 SlideTravel(Fixed16 angle, int32_t width, int32_t height) {
  Fract30 cosine = 0;
  const Fixed16 sine = FractionToFixed(SineAndCosineOfDegrees(angle, &cosine));
  const Fixed16 cos = FractionToFixed(cosine);
  // Mostly sideways: across the width; else up or down the height.
  const Fixed16 travel =
      cos >= -0x1000 && cos <= 0x1000 ? FixedQuotient(width << 16, sine) : FixedQuotient(height << 16, cos);
  return travel < 0 ? (travel == INT32_MIN ? INT32_MAX : -travel) : travel;
}

Fixed16 DiagonalTravel(int32_t width, int32_t height) {
  // The root of a 2.30 number is 1.15 in its low bits once taken as a `Fract30`: doubling makes 16.16.
  const auto squares = static_cast<Fract30>(int64_t{width} * width + int64_t{height} * height);
  return FractionSquareRoot(squares) * 2;
}

void PlaceSlide(Fixed16 angle, Fixed16 percent, Fixed16 travel, EffectPlacement& placement) {
  placement.old_picture = {0, 0};
  // Held within the range of a `Fixed16`, as the host's products are.
  const auto remaining = Saturate<Fixed16>(int64_t{kFixedOne} - percent);
  const Fixed16 left = FixedProduct(remaining, travel);
  Fract30 cosine = 0;
  const Fixed16 sine = FractionToFixed(SineAndCosineOfDegrees(angle, &cosine));
  placement.new_picture = {Nearest(FixedProduct(sine, left)),
                           Nearest(FixedProduct(-FractionToFixed(cosine), left))};
}

}  // namespace ferrolink::effects
