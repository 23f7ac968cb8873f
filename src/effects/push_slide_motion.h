// Where push and slide place their two pictures, in whole pixels from the destination's top left.
#pragma once

#include "frame/host_services.h"

namespace ferrolink::effects {

struct PictureOffset {
  int32_t x;
  int32_t y;
};

struct EffectPlacement {
  PictureOffset old_picture;  // Source 0.
  PictureOffset new_picture;  // Source 1.
};

// The angles of a push from each side; a push at another angle leaves the pictures where they were.
inline constexpr Fixed16 kAngleOfSide[] = {0, 90 * kFixedOne, 180 * kFixedOne, 270 * kFixedOne};

// A push at progress `percent` (0 to 1.0) moves the old picture out as the new one comes in behind it.
void PlacePush(Fixed16 angle, Fixed16 percent, int32_t width, int32_t height, EffectPlacement& placement);

// How far a slide at a constant angle travels to bring the new picture in from outside the destination;
// a tweened angle travels the diagonal.
Fixed16 SlideTravel(Fixed16 angle, int32_t width, int32_t height);
Fixed16 DiagonalTravel(int32_t width, int32_t height);

// A slide keeps the old picture still and brings the new one in along (sin a, -cos a).
void PlaceSlide(Fixed16 angle, Fixed16 percent, Fixed16 travel, EffectPlacement& placement);

}  // namespace ferrolink::effects
