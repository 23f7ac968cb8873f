/*
 * Computes the standard colours of the indexed depths and converts between lists of colours and
 * colour tables. `ColorsOf` reads a table within the limits of its block, and `ColorTableBytes`
 * lays one out as plain bytes, which `NewColorTable` puts into a movable block. A table made
 * without a given seed takes the next from a running counter.
 */
#include "host/imaging/color_tables.h"

#include <algorithm>

#include "host/memory/memory.h"

namespace ferrolink::host {
namespace {

// The seeds below this are those of the standard tables, which equal their IDs.
constexpr int32_t kFirstFreeSeed = 1024;

// Every mix of `levels` even steps of red, green and blue.
Colors ColorCube(int levels) {
  // The remainder picks one digit of the index in base `levels`, blue being the lowest. With 6
  // levels a step is 51, so index 7 has the digits 0, 1, 1 and the colour 0, 51, 51.
  const auto level = [&](int step) { return static_cast<uint8_t>(step % levels * 255 / (levels - 1)); };
  Colors colors;
  for (int i = 0; i < levels * levels * levels; ++i) {
    colors.push_back(ColorRGB16::FromBytes(level(i / levels / levels), level(i / levels), level(i)));
  }
  return colors;
}

// The greys `first` to `last` of a ramp on which `steps` is white.
void AddGreys(Colors& colors, int first, int last, int steps) {
  for (int step = first; step <= last; ++step) {
    const auto grey = static_cast<uint8_t>(step * 255 / steps);
    colors.push_back(ColorRGB16::FromBytes(grey, grey, grey));
  }
}

}  // namespace

Colors StandardColors(PixelFormat depth) {
  if (!IsIndexed(depth)) return {};
  const int count = 1 << BitsOfDepth(depth);
  Colors colors;
  if (depth == 4 || depth == 8) {
    colors = ColorCube(depth == 4 ? 2 : 6);
    // The cube already has black and white, so the ramp leaves out both ends. Depth 8 has 216 cube
    // colours and 40 greys, from 6 (255 / 41) to 248 (40 * 255 / 41).
    const int greys = count - static_cast<int>(colors.size());
    AddGreys(colors, 1, greys, greys + 1);
  } else {
    // Depth 2 gives 0, 85, 170 and 255. The grey forms of 4 and 8 come here too, as their codes
    // differ from the plain depths.
    AddGreys(colors, 0, count - 1, count - 1);
  }
  return colors;
}

Colors ColorsOf(PaletteHandle table) {
  if (!table || !*table) return {};
  // A table outside a movable block has no size to ask for, and is taken to have room for
  // `kMaxColors`.
  const size_t size = SizeIfMovableBlock(table).value_or(PaletteRecord::BytesFor(kMaxColors));
  // Must precede the subtraction below, which would wrap around for a block smaller than the
  // header.
  if (size < sizeof(PaletteRecord)) return {};
  const size_t room = std::min((size - sizeof(PaletteRecord)) / sizeof(PaletteEntry), kMaxColors);
  // The table's own count may be negative or larger than its block, so it is held between 0 and
  // the room.
  Colors colors(std::clamp((*table)->Count(), 0, static_cast<int>(room)));
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = (*table)->Entries()[i].color;
  return colors;
}

std::vector<uint8_t> ColorTableBytes(const Colors& colors, int32_t seed) {
  std::vector<uint8_t> bytes(PaletteRecord::BytesFor(colors.size()));
  auto& table = *reinterpret_cast<PaletteRecord*>(bytes.data());
  // The record stores the last index, not the count: 256 colours give 255, and an empty list gives
  // -1.
  table = {.seed = seed, .last_index = static_cast<int16_t>(colors.size() - 1)};
  for (size_t i = 0; i < colors.size(); ++i) table.Entries()[i] = {static_cast<uint16_t>(i), colors[i]};
  return bytes;
}

UniqueBlock<PaletteRecord> NewColorTable(const Colors& colors, int32_t seed) {
  return UniqueBlock<PaletteRecord>(
      HandleOf<PaletteRecord>(BlockOf(ColorTableBytes(colors, seed)).release()));
}

int32_t NewColorTableSeed() {
  static int32_t seed = kFirstFreeSeed;
  // The first call gives 1025. After INT32_MAX the counter returns to 1024, not to the seeds of
  // the standard tables.
  seed = seed == INT32_MAX ? kFirstFreeSeed : seed + 1;
  return seed;
}

void DestroyColorTable(PaletteHandle table) { FreeMovableBlock(table); }

}  // namespace ferrolink::host
