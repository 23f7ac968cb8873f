/*
 * Finds the closest of a list of colours by the squared distance of their 8-bit channels. The
 * constructor keeps the list twice, in index order to look up a chosen colour and sorted by green
 * so that a search can stop early. `Nearest` asks a small cache before it calls `Search`, and
 * `Mix` calls `Nearest` four times, carrying the error along.
 */
#include "host/imaging/color_matcher.h"

#include <algorithm>
#include <climits>

namespace ferrolink::host {
namespace {

constexpr int kRecentBits = 12;
constexpr uint32_t kGoldenRatioMultiplier = 0x9E3779B1;

constexpr int Square(int value) { return value * value; }

}  // namespace

ColorMatcher::ColorMatcher(const Colors& colors) {
  for (const ColorRGB16 color : colors) {
    by_index_.push_back(
        {color.red >> 8, color.green >> 8, color.blue >> 8, static_cast<int>(by_index_.size())});
  }
  by_green_ = by_index_;
  std::ranges::sort(by_green_, {}, &Entry::green);
  // A slot with 0 in its upper bits reads as black, so each starts with the true answer for black.
  // This needs the sorted list, and so comes last.
  recent_.assign(size_t{1} << kRecentBits, Search(0, 0, 0));
}

// Goes outwards from the colour's green until that channel alone is further off than the best so far.
uint8_t ColorMatcher::Search(int red, int green, int blue) const {
  int best = INT_MAX;  // The squared distance over the index.
  const auto consider = [&](const Entry& entry) {
    const int green_distance = Square(entry.green - green);
    // An equal distance still goes on, because the entry may tie and have a lower index.
    if (green_distance > best >> 8) return false;
    const int distance = Square(entry.red - red) + green_distance + Square(entry.blue - blue);
    // One comparison settles both distance and index: distance 5 gives 1283 for index 3 and 1287
    // for index 7, so the lower index wins. The index must fit in eight bits.
    best = std::min(best, distance << 8 | entry.index);
    return true;
  };
  const Entry* first = by_green_.data();
  const Entry* last = first + by_green_.size();
  const Entry* middle = std::ranges::lower_bound(first, last, green, {}, &Entry::green);
  for (const Entry* up = middle; up != last && consider(*up);) ++up;
  for (const Entry* down = middle; down != first && consider(down[-1]);) --down;
  return static_cast<uint8_t>(best);
}

uint8_t ColorMatcher::Nearest(Argb color) {
  const uint32_t rgb = color & ~kOpaque;
  // The product wraps at 32 bits, and its top 12 bits choose one of 4096 slots. Colours that share
  // a slot replace one another.
  uint32_t& recent = recent_[rgb * kGoldenRatioMultiplier >> (32 - kRecentBits)];
  if (recent >> 8 != rgb) recent = rgb << 8 | Search(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
  return static_cast<uint8_t>(recent);
}

// Each index makes up for the error of those before it.
ColorMatcher::Mixture ColorMatcher::Mix(Argb color) {
  const auto byte = [](int value) { return std::clamp(value, 0, 255); };
  Mixture mixture;
  int red = 0, green = 0, blue = 0;
  for (uint8_t& index : mixture) {
    red += RedOf(color);
    green += GreenOf(color);
    blue += BlueOf(color);
    // Only the colour searched for is clamped; the sums keep their full error. With black and
    // white alone, a grey of 128 gives white, black, white, black: the sums are 128, 1, 129 and 2.
    index = Nearest(MakeArgb(byte(red), byte(green), byte(blue)));
    red -= by_index_[index].red;
    green -= by_index_[index].green;
    blue -= by_index_[index].blue;
  }
  return mixture;
}

}  // namespace ferrolink::host
