// Bitmap files.
#pragma once

#include <optional>

#include "host/imaging/color_tables.h"
#include "tests/support/bytes.h"

namespace ferrolink::test {

struct BMPFile {
  int32_t width = 1;
  int32_t height = 1;
  int bits = 24;
  uint32_t header_size = 40;
  uint32_t compression = 0;
  uint32_t colors_used = 0;
  std::vector<uint32_t> masks;
  host::Colors palette;
  std::optional<uint32_t> data_offset;  // By default, where the data are.
  Bytes data;

  Bytes Build() const;
};

// Plain rows of noise; at an indexed depth, with a full palette of different colours.
BMPFile RandomBMPFile(Random& random, int bits, int width, int height);

}  // namespace ferrolink::test
