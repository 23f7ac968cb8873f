// Finds the indexes that best show a colour.
#pragma once

#include <array>

#include "host/imaging/pixel_view.h"

namespace ferrolink::host {

class ColorMatcher {
 public:
  // Four indexes whose mean comes near a colour, the nearest first.
  using Mixture = std::array<uint8_t, 4>;

  // There is at least one colour.
  explicit ColorMatcher(const Colors& colors);

  // The lowest index among equals. Alpha does not count.
  uint8_t Nearest(Argb color);
  Mixture Mix(Argb color);

 private:
  struct Entry {
    int red, green, blue, index;
  };

  uint8_t Search(int red, int green, int blue) const;

  std::vector<Entry> by_index_;
  std::vector<Entry> by_green_;
  std::vector<uint32_t> recent_;  // A colour's 24 bits over its index, found by a hash of the colour.
};

}  // namespace ferrolink::host
