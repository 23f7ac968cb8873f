// Turns a stored row into destination pixels.
#pragma once

#include "codecs/video/bmp/format.h"

namespace ferrolink::bmp {

// Takes one channel out of a pixel and scales it to eight bits.
struct ChannelScale {
  int shift;
  uint32_t mask;  // After the shift; the field's leading bits, at most eight.
  uint8_t scaled[256];
};

struct RowConverter {
  // Touches neither the source row's padding nor the destination beyond `width` pixels.
  void (*convert)(const RowConverter& self, uint8_t* to, const uint8_t* from, int width);
  ChannelScale red, green, blue, alpha;  // For bit fields.
};

RowConverter MakeRowConverter(const DataForm& form);

}  // namespace ferrolink::bmp
