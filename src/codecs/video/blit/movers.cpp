/*
 * Copies, converts or fills the pixels of a rectangle, row by row. The two pickers turn formats or
 * a depth into a function of one common shape, so a caller can run it once over the whole picture
 * or have MoveMarkedCells run it over the marked cells. The movers keep no state and do not check
 * their area. Whoever calls one must first set the fields of the Blit that it reads, such as the
 * lookup for indexes or the pixel for a fill.
 */
#include "codecs/video/blit/movers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "frame/pixel_formats.h"
#include "frame/pixel_rows.h"

namespace ferrolink::blit {
namespace {

// Rows without gaps between them go in one copy.
void BlitCopyMasked(const Blit& blit, Rect16 area) {
  const size_t offset = area.left * blit.pixel_size / 8;
  const size_t bits = area.Width() * blit.pixel_size;
  const size_t row_bytes = blit.frame.row_bytes;
  // This holds only for an area as wide as the whole row, so it starts at the left edge and needs
  // no offset. The comparison goes by value whatever the signs, so a negative row step cannot pass
  // for an equal size.
  if (bits == 8 * row_bytes && std::cmp_equal(blit.destination.row_bytes, row_bytes)) {
    return CopyPixels(blit.destination.Row(area.top), blit.frame.Row(area.top), row_bytes * area.Height());
  }
  for (int y = area.top; y < area.bottom; ++y) {
    // The width may end inside a byte: 5 pixels of 4 bits are 20 bits, and the rest of the third
    // byte lies outside the area.
    CopyLeadingBits(blit.destination.Row(y) + offset, blit.frame.Row(y) + offset, bits);
  }
}

template <class Format>
void ExpandIndexes(const Blit& blit, Rect16 area) {
  const uint8_t* const lookup = blit.lookup;
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* const to = blit.destination.Row(y);
    const uint8_t* const from = blit.frame.Row(y);
    for (int x = area.left; x < area.right; ++x) {
      // An index can be any byte, so the lookup must have 256 entries.
      const auto pixel = PixelOfLookupEntry<Format>(lookup + from[x] * ColorLookupRecord::kEntryBytes);
      StoreNative(to + x * sizeof pixel, pixel);
    }
  }
}

// Takes four bytes a pixel and gives three; the source's format says where its colours lie, and
// its fourth byte is dropped.
template <class Source, PixelFormat kDestination>
void DropAlpha(const Blit& blit, Rect16 area) {
  constexpr bool kRedFirst = kDestination == kFormatRGB;
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* to = blit.destination.Row(y) + 3 * area.left;
    const uint8_t* from = blit.frame.Row(y) + 4 * area.left;
    for (int x = area.left; x < area.right; ++x, to += 3, from += 4) {
      to[0] = from[kRedFirst ? Source::kRedByte : Source::kBlueByte];
      to[1] = from[Source::kGreenByte];
      to[2] = from[kRedFirst ? Source::kBlueByte : Source::kRedByte];
    }
  }
}

constexpr Mover BlitIndexedTo16Masked = ExpandIndexes<To16>;
constexpr Mover BlitIndexedTo32Masked = ExpandIndexes<To32>;
constexpr Mover BlitBGRATo24BGMasked = DropAlpha<ToBGRA, kFormatBGR>;

// The other 32-bit sources go to either order of 24 bits in the same way.
template <PixelFormat kDestination>
Mover PickAlphaDropper(PixelFormat source) {
  if (kDestination == kFormatBGR && source == kFormatBGRA) return BlitBGRATo24BGMasked;
  return WithDirectFormat(source, Mover{}, []<class Source>(Source) -> Mover {
    // Decided at compile time, so that DropAlpha, which steps four bytes a pixel, is never built
    // for a narrower source.
    if constexpr (Is32BitFormat<Source>) return DropAlpha<Source, kDestination>;
    return nullptr;
  });
}

template <size_t kPixelBytes>
void Fill(const Blit& blit, Rect16 area) {
  const auto pixel = LoadNative<std::array<uint8_t, kPixelBytes>>(&blit.fill_pixel);
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* const to = blit.destination.Row(y) + area.left * kPixelBytes;
    // Pixels of three bytes do not divide a vector evenly, so they are stored one by one.
    if constexpr (kVectorBytes % kPixelBytes == 0) {
      FillPixels(to, pixel, area.Width());
    } else {
      for (int x = 0; x < area.Width(); ++x) StoreNative(to + x * kPixelBytes, pixel);
    }
  }
}

}  // namespace

Mover PickMover(PixelFormat source, PixelFormat destination) {
  if (source == destination) return BlitCopyMasked;
  const bool indexed = IsIndexed8(source);
  // Grey and coloured indexes are copied alike, without translating their values.
  if (indexed && IsIndexed8(destination)) return BlitCopyMasked;
  switch (destination) {
    case kFormatB555: return indexed ? BlitIndexedTo16Masked : nullptr;
    case kFormatARGB: return indexed ? BlitIndexedTo32Masked : nullptr;
    case kFormatRGB: return PickAlphaDropper<kFormatRGB>(source);
    case kFormatBGR: return PickAlphaDropper<kFormatBGR>(source);
    default: return nullptr;
  }
}

Mover PickFillMover(int pixel_size) {
  switch (pixel_size) {
    case 8: return Fill<1>;
    case 16: return Fill<2>;
    case 24: return Fill<3>;
    case 32: return Fill<4>;
    default: return nullptr;
  }
}

void BlitBackOverFrame(const Blit& blit, Rect16 area) {
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* const to = blit.destination.Row(y);
    const uint8_t* const frame = blit.frame.Row(y);
    const uint8_t* const back = blit.back.Row(y);
    for (int x = area.left; x < area.right; ++x) {
      const uint8_t over = back[x], under = frame[x];
      // The back's index 0 is its transparent one.
      to[x] = over ? over : under;
    }
  }
}

void MoveMarkedCells(const Blit& blit, Mover mover, const ChangeMask& mask) {
  // Cuts a cell's edge to the picture: with cells of 16 in a width of 50, cell 3 starts at 48 and
  // cell 4 at 50.
  const auto edge = [&](int cell, int limit) {
    return static_cast<int16_t>(std::min(cell * mask.cell_size, limit));
  };
  const int width = blit.destination.width, height = blit.destination.height;
  ByteReader words(mask.words);
  // Ends with the picture or with the words, whichever comes first, so bands without a word are
  // left undrawn.
  for (int band = 0; band * mask.cell_size < height && words.Has(sizeof(uint32_t)); ++band) {
    // The word is widened so that it can be shifted by all of its 32 cells.
    uint64_t cells = uint64_t{words.Read<uint32_t>()} << 32;
    for (int column = 0; cells != 0;) {
      // The word 0x30000000 gives a gap of 2 and a run of 2: with cells of 16 that is one area
      // from x = 32 to 64, drawn in a single call.
      const int gap = std::countl_zero(cells);
      const int run = std::countl_one(cells << gap);
      const Rect16 area = {edge(band, height), edge(column + gap, width), edge(band + 1, height),
                           edge(column + gap + run, width)};
      // Cells wholly beyond the right edge have both edges cut to the width, which leaves nothing
      // to draw.
      if (!area.Empty()) mover(blit, area);
      cells <<= gap + run;
      column += gap + run;
    }
  }
}

}  // namespace ferrolink::blit
