// How blocks look in each destination. A painter is made of the lookup's entries and offers
//
//   kScale, kBlockBytes                        // Destination rows for a picture row; bytes across a block.
//   uint32_t Cached(uint8_t index);            // The colour as the caches keep it.
//   void Fill(Place, uint8_t index);           // One block...
//   void Literal(Place, const uint8_t* data);  // ...of one colour, or of sixteen indexes.
//   void Numbered<kColors>(Place, const uint32_t* set, const uint8_t* data, int count);
#pragma once

#include "codecs/graphics/blocks.h"
#include "frame/pixel_formats.h"

namespace ferrolink::graphics {

inline constexpr int kNormal = 1, kDoubled = 2;

// An 8-bit destination that has the picture's own colours.
struct AsStored {
  using Pixel = uint8_t;
};

inline const uint8_t* EntryOf(const uint8_t* lookup, uint8_t index) {
  return lookup + index * ColorLookupRecord::kEntryBytes;
}

template <class Format, int kSize>
struct Direct {
  using Pixel = typename Format::Pixel;
  using PixelPair = std::conditional_t<sizeof(Pixel) == 1, uint16_t,
                                       std::conditional_t<sizeof(Pixel) == 2, uint32_t, uint64_t>>;
  using Cell = std::conditional_t<kSize == kDoubled, PixelPair, Pixel>;

  static constexpr int kScale = kSize;
  static constexpr size_t kBlockBytes = Block<Cell>::kRowBytes;
  static constexpr bool kIndexed = std::is_same_v<Format, AsStored>;

  const uint8_t* lookup;

  // A 16-bit colour stays x-5-5-5 until it is drawn.
  uint32_t Cached(uint8_t index) const {
    if constexpr (Is16BitFormat<Format>) return LoadNative<Color555>(EntryOf(lookup, index));
    return PixelOf(index);
  }

  void Fill(Place place, uint8_t index) const {
    Block<Cell> block;
    for (__m128i& vector : block.vectors) vector = Replicate(PairOf(index));
    block.template Store<kScale>(place);
  }

  void Literal(Place place, const uint8_t* indexes) const {
    for (int y = 0; y < kBlockSide; ++y, indexes += kBlockSide) {
      const Cell row[] = {CellOf(indexes[0]), CellOf(indexes[1]), CellOf(indexes[2]), CellOf(indexes[3])};
      for (int copy = 0; copy < kScale; ++copy) std::memcpy(place.Row(y * kScale + copy), row, sizeof row);
    }
  }

  template <int kColors>
  void Numbered(Place place, const uint32_t* colors, const uint8_t* data, int count) const {
    const ColorSet<Cell, kColors> set(colors, CellOfCached);
    for (; count > 0; --count, place.first += kBlockBytes, data += ColorNumbers<kColors>::kBytes) {
      set.Expand(data).template Store<kScale>(place);
    }
  }

 private:
  static PixelPair SideBySide(Pixel left, Pixel right) {
    return left | PixelPair{right} << 8 * sizeof(Pixel);
  }

  Pixel PixelOf(uint8_t index, int half = 0) const {
    if constexpr (kIndexed) {
      return index;
    } else {
      return PixelOfLookupEntry<Format>(EntryOf(lookup, index), half);
    }
  }

  // The entry for a 16-bit device is a pair of pixels itself, the left one in its high half.
  PixelPair PairOf(uint8_t index) const { return SideBySide(PixelOf(index, 1), PixelOf(index, 0)); }

  Cell CellOf(uint8_t index) const { return kScale == kDoubled ? PairOf(index) : PixelOf(index); }

  static Cell CellOfCached(uint32_t color) {
    auto pixel = static_cast<Pixel>(color);
    if constexpr (Is16BitFormat<Format>) pixel = Format::From555(pixel);
    return kScale == kDoubled ? SideBySide(pixel, pixel) : pixel;
  }
};

// An 8-bit destination with colours of its own. A colour's entry has four of the device's indexes, and each
// kind of block lays them out in a pattern of its own.
template <int kSize>
struct Mapped {
  static constexpr int kScale = kSize;
  static constexpr size_t kBlockBytes = kBlockSide * kScale;

  const uint8_t* lookup;

  uint32_t Cached(uint8_t index) const { return index; }

  void Fill(Place place, uint8_t index) const {
    Translate<1>(place, [index](int) { return index; });
  }

  void Literal(Place place, const uint8_t* indexes) const {
    Translate<kBlockPixels>(place, [indexes](int pixel) { return indexes[pixel]; });
  }

  template <int kColors>
  void Numbered(Place place, const uint32_t* colors, const uint8_t* data, int count) const {
    const ColorSet<uint8_t, kColors> set(colors, [](uint32_t color) { return static_cast<uint8_t>(color); });
    for (; count > 0; --count, place.first += kBlockBytes, data += ColorNumbers<kColors>::kBytes) {
      uint8_t indexes[kBlockPixels];
      StoreVector(indexes, set.Expand(data).vectors[0]);
      Translate<kColors>(place, [&indexes](int pixel) { return indexes[pixel]; });
    }
  }

 private:
  // Which byte of its entry a destination pixel takes, in a block of so many colours.
  static constexpr int EntryByte(int colors, int x, int y) {
    if (kScale == kDoubled) return x % 4 ^ (colors == 1 || y % 2 == 1 ? 3 : 1);
    if (colors == 1) return x;
    if (colors == 2) return y == 0 ? x : (x + 2) % 4;
    return (x + 2 * y) % 4;
  }

  template <int kColors, class IndexAt>
  [[gnu::always_inline]] void Translate(Place place, IndexAt index_at) const {
    for (int y = 0; y < kBlockSide * kScale; ++y) {
      uint8_t row[kBlockBytes];
      for (int x = 0; x < kBlockSide * kScale; ++x) {
        row[x] = EntryOf(lookup, index_at(y / kScale * kBlockSide + x / kScale))[EntryByte(kColors, x, y)];
      }
      std::memcpy(place.Row(y), row, sizeof row);
    }
  }
};

// Keeps the caches as the painters of the format do, and takes up no room.
template <class Format>
struct ParseOnly {
  static constexpr int kScale = 0;
  static constexpr size_t kBlockBytes = 0;

  const uint8_t* lookup;

  uint32_t Cached(uint8_t index) const { return Direct<Format, kNormal>{lookup}.Cached(index); }
  void Fill(Place, uint8_t) const {}
  void Literal(Place, const uint8_t*) const {}
  template <int kColors>
  void Numbered(Place, const uint32_t*, const uint8_t*, int) const {}
};

}  // namespace ferrolink::graphics
