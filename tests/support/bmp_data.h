// Descriptions and run-length data for the BMP data decompressor.
#pragma once

#include <array>

#include "tests/support/canvas.h"

namespace ferrolink::test {

// What is not given has no extension.
struct BMPForm {
  int depth;
  std::optional<uint32_t> compression;
  std::optional<std::array<uint32_t, 4>> masks;
  std::optional<uint8_t> bottom_up;  // Any byte but 0 stands for rows from the bottom up.
};

// Null when memory is short.
host::UniqueDescription DescribeBMP(const BMPForm& form, int width, int height,
                                    const host::Colors& colors = {});

struct CodedPicture {
  Bytes data;
  PixelValues pixels;
};

// Random runs and literals of up to `longest` pixels that cover the picture, bottom row first.
CodedPicture RandomBMPRuns(Random& random, int bits, int width, int height, int longest);

}  // namespace ferrolink::test
