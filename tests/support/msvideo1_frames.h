// A small Video 1 coder.
#pragma once

#include "tests/support/canvas.h"

namespace ferrolink::test {

// Codes a frame of random skips and blocks of every kind, and paints it over `pixels`.
Bytes RandomVideo1Frame(Random& random, int depth, int width, int height, PixelValues& pixels);

}  // namespace ferrolink::test
