/*
 * Turns pieces of rows into `Argb` and back. For the direct formats a layout type is chosen once
 * for each piece, so that the loop over its pixels has no switch in it. Indexed pixels are looked
 * up in a table when read and go through a `ColorMatcher` when written, and 4:2:2 has functions of
 * its own because two pixels share their chroma. Columns count from the view's left edge, and
 * nothing here checks a piece against the bounds. `RGBRows` chains a reader and a writer through
 * one row of colours.
 */
#include "host/imaging/pixel_rows.h"

#include <algorithm>

#include "frame/records/byte_order.h"

namespace ferrolink::host {
namespace {

template <bool kBigEndian>
struct Layout555 {
  static constexpr int kBytes = 2;
  static Argb Load(const uint8_t* at) { return From555(kBigEndian ? LoadBig16(at) : LoadLittle16(at)); }
  static void Store(uint8_t* at, Argb color) { (kBigEndian ? StoreBig16 : StoreLittle16)(at, To555(color)); }
};

struct Layout565 {
  static constexpr int kBytes = 2;
  static Argb Load(const uint8_t* at) {
    const uint32_t pixel = LoadLittle16(at);
    // Each channel moves to the top of its byte, and its highest bits are then repeated below, 3
    // for red and blue and 2 for green. A red of 16 becomes 128 + 4 = 132, a green of 32 becomes
    // 128 + 2 = 130, and full channels reach 255.
    const uint32_t high = (pixel & 0xF800) << 8 | (pixel & 0x7E0) << 5 | (pixel & 0x1F) << 3;
    return kOpaque | high | (high >> 5 & 0x070007) | (high >> 6 & 0x000300);
  }
  static void Store(uint8_t* at, Argb color) {
    // The low bits are cut off, not rounded, so a pixel that is loaded and stored again comes back
    // unchanged.
    StoreLittle16(at, (color >> 8 & 0xF800) | (color >> 5 & 0x7E0) | (color >> 3 & 0x1F));
  }
};

// The numbers are the channels' byte positions, here and below.
template <int kRedAt, int kBlueAt>
struct Layout24 {
  static constexpr int kBytes = 3;
  static Argb Load(const uint8_t* at) { return MakeArgb(at[kRedAt], at[1], at[kBlueAt]); }
  static void Store(uint8_t* at, Argb color) {
    at[kRedAt] = RedOf(color);
    at[1] = GreenOf(color);
    at[kBlueAt] = BlueOf(color);
  }
};

template <int kAlphaAt, int kRedAt, int kGreenAt, int kBlueAt>
struct Layout32 {
  static constexpr int kBytes = 4;
  static Argb Load(const uint8_t* at) {
    // The little-endian load puts the byte at position p into bits 8p to 8p + 7 on any host, so
    // one load serves every order of channels.
    const auto channel = [pixel = LoadLittle32(at)](int position) { return pixel >> 8 * position & 0xFF; };
    return MakeArgb(channel(kRedAt), channel(kGreenAt), channel(kBlueAt), channel(kAlphaAt));
  }
  static void Store(uint8_t* at, Argb color) {
    const auto place = [](uint32_t channel, int position) { return channel << 8 * position; };
    StoreLittle32(at, place(AlphaOf(color), kAlphaAt) | place(RedOf(color), kRedAt) |
                          place(GreenOf(color), kGreenAt) | place(BlueOf(color), kBlueAt));
  }
};

// Calls `use` with an empty value whose type carries the layout. For a format not listed, `use` is
// not called: a read leaves the colours as they were, and a write leaves the row. Indexed and
// 4:2:2 formats must be dealt with before.
template <class Use>
void WithLayout(PixelFormat format, Use use) {
  switch (format) {
    case kFormatB555: return use(Layout555<true>{});
    case kFormatL555: return use(Layout555<false>{});
    case kFormatL565: return use(Layout565{});
    case kFormatRGB: return use(Layout24<0, 2>{});
    case kFormatBGR: return use(Layout24<2, 0>{});
    case kFormatARGB: return use(Layout32<0, 1, 2, 3>{});
    case kFormatBGRA: return use(Layout32<3, 2, 1, 0>{});
    case kFormatABGR: return use(Layout32<0, 3, 2, 1>{});
    case kFormatRGBA: return use(Layout32<3, 0, 1, 2>{});
    default: return;
  }
}

// Where an index lies in a row of them, the most significant bits leftmost.
struct IndexPlace {
  // Column 5 at 2 bits starts at bit 10: byte 1, shift 8 - 2 - 2 = 4, mask 3.
  int byte, shift, mask;

  IndexPlace(int column, int bits)
      : byte(column * bits >> 3), shift(8 - bits - (column * bits & 7)), mask((1 << bits) - 1) {}
};

// A pair of 4:2:2 pixels is the bytes Y0, Cb, Y1, Cr.
constexpr int kPairBytes = 4;
constexpr int kBlueChromaAt = 1;
constexpr int kRedChromaAt = 3;
constexpr int kNeutralChroma = 128;

// Flipping the top bit turns signed chroma into chroma around 128 and back, so the same code
// serves both 4:2:2 formats.
constexpr uint8_t ChromaFlip(PixelFormat format) { return format == kFormatYUVU ? kNeutralChroma : 0; }
constexpr uint8_t ClampToByte(int value) { return std::clamp(value, 0, 255); }

// (chroma - 128) x thousandths / 1000, halves away from zero.
constexpr std::array<int16_t, 256> ChromaTerms(int thousandths) {
  std::array<int16_t, 256> terms;
  for (int chroma = 0; chroma < 256; ++chroma) {
    const int product = (chroma - kNeutralChroma) * thousandths;
    // Division cuts towards zero, so half a unit is added away from zero first. For 1402 and a
    // chroma of 255, 127 x 1402 = 178054 gives 178; a chroma of 0 gives -179.
    terms[chroma] = (product + (product < 0 ? -500 : 500)) / 1000;
  }
  return terms;
}

constexpr auto kRedChromaToRed = ChromaTerms(1402);
constexpr auto kRedChromaToGreen = ChromaTerms(714);
constexpr auto kBlueChromaToGreen = ChromaTerms(344);
constexpr auto kBlueChromaToBlue = ChromaTerms(1772);

void Read422(const uint8_t* row, int column, uint8_t flip, std::span<Argb> colors) {
  for (size_t i = 0; i < colors.size();) {
    const uint8_t* pair = row + column / 2 * kPairBytes;
    const uint8_t cb = pair[kBlueChromaAt] ^ flip, cr = pair[kRedChromaAt] ^ flip;
    const int red = kRedChromaToRed[cr];
    const int green = kBlueChromaToGreen[cb] + kRedChromaToGreen[cr];
    const int blue = kBlueChromaToBlue[cb];
    // A piece may start or end in the middle of a pair. Two colours from column 3 take the second
    // luma of one pair, then the first luma of the next with that pair's chroma.
    do {
      const int luma = row[column * 2];
      colors[i++] = MakeArgb(ClampToByte(luma + red), ClampToByte(luma - green), ClampToByte(luma + blue));
    } while (++column % 2 != 0 && i < colors.size());
  }
}

// The inverse of the terms above, in 16.16.
struct Weights {
  int red, green, blue;

  int Of(Argb color) const { return red * RedOf(color) + green * GreenOf(color) + blue * BlueOf(color); }
};
// The luma weights add up to 65536, so white stays 255. Each set of chroma weights adds up to 0,
// so greys get exactly 128.
constexpr Weights kLuma = {19595, 38470, 7471};
constexpr Weights kBlueChroma = {-11059, -21709, 32768};
constexpr Weights kRedChroma = {32768, -27439, -5329};

// A pair takes the mean chroma of its two pixels. Where only one of them is written, the other keeps its
// luma and brings the chroma that the pair had, so that a pixel outside the piece changes as little as the
// format allows. The last pair of a row of odd width has one pixel only.
void Write422(uint8_t* row, int column, int width, uint8_t flip, std::span<const Argb> colors) {
  for (size_t i = 0; i < colors.size();) {
    uint8_t* pair = row + column / 2 * kPairBytes;
    const Argb first = colors[i];
    // With a width of 5, column 4 is alone in its pair and counts as whole. In a width of 8, a
    // piece that ends after column 4 leaves column 5 to be respected.
    const bool whole = column % 2 == 0 && (i + 1 < colors.size() || column + 1 == width);
    do {
      row[column * 2] = (kLuma.Of(colors[i++]) + kFixedOne / 2) >> 16;
    } while (++column % 2 != 0 && i < colors.size());
    const auto chroma = [&](const Weights& weights, int at) {
      // `i` has already moved on, so `colors[i - 1]` is the pair's last pixel, or `first` again if
      // it has just one.
      const int other = whole ? weights.Of(colors[i - 1]) : ((pair[at] ^ flip) - kNeutralChroma) * kFixedOne;
      // The shift by 17 halves the sum and drops the fraction, and `kFixedOne` is half a unit of
      // that: terms of 10 and 13 give 12. The clamp is needed because pure blue comes to 128 + 128
      // = 256.
      return ClampToByte(kNeutralChroma + ((weights.Of(first) + other + kFixedOne) >> 17));
    };
    pair[kBlueChromaAt] = chroma(kBlueChroma, kBlueChromaAt) ^ flip;
    pair[kRedChromaAt] = chroma(kRedChroma, kRedChromaAt) ^ flip;
  }
}

// Which index of a colour's mixture each pixel of a 2 x 2 cell takes.
constexpr int kDitherCell[2][2] = {{0, 2}, {3, 1}};

}  // namespace

RowReader::RowReader(const PixelView& view) : view_(view) {
  // Converted once, so later changes to the colour table are not seen. There is a colour for every
  // index that the format can hold, so lookups need no range check.
  std::ranges::transform(view.IndexColors(), index_colors_.begin(), ToArgb);
}

void RowReader::Read(int x, int y, std::span<Argb> colors) const {
  const uint8_t* row = view_.Row(y);
  int column = x - view_.bounds.left;
  if (IsPacked422(view_.format)) return Read422(row, column, ChromaFlip(view_.format), colors);
  if (!IsIndexed(view_.format)) {
    // An opaque view has its alpha bytes overridden by 0xFF; otherwise the 0 leaves the loaded
    // alpha alone.
    return WithLayout(view_.format, [=, alpha = view_.opaque ? kOpaque : 0]<class Layout>(Layout) {
      const uint8_t* first = row + column * Layout::kBytes;
      for (size_t i = 0; i < colors.size(); ++i) colors[i] = Layout::Load(first + i * Layout::kBytes) | alpha;
    });
  }
  const int bits = BitsOfDepth(view_.format);
  if (bits == 8) {
    for (Argb& color : colors) color = index_colors_[row[column++]];
    return;
  }
  for (Argb& color : colors) {
    const IndexPlace place(column++, bits);
    color = index_colors_[row[place.byte] >> place.shift & place.mask];
  }
}

RowWriter::RowWriter(const PixelView& view, bool dither) : view_(view), dither_(dither) {
  // `Write` takes the presence of a matcher as the sign of an indexed format.
  if (IsIndexed(view.format)) matcher_.emplace(view.IndexColors());
}

void RowWriter::Write(int x, int y, std::span<const Argb> colors) {
  uint8_t* row = view_.Row(y);
  const int column = x - view_.bounds.left;
  if (matcher_) return WriteIndexes(column, y, colors);
  if (IsPacked422(view_.format))
    return Write422(row, column, view_.bounds.Width(), ChromaFlip(view_.format), colors);
  WithLayout(view_.format, [=]<class Layout>(Layout) {
    uint8_t* first = row + column * Layout::kBytes;
    for (size_t i = 0; i < colors.size(); ++i) Layout::Store(first + i * Layout::kBytes, colors[i]);
  });
}

void RowWriter::WriteIndexes(int column, int y, std::span<const Argb> colors) {
  uint8_t* row = view_.Row(y);
  const int bits = BitsOfDepth(view_.format);
  for (const Argb color : colors) {
    // The cell is chosen by the place in the view, not in the piece, so that a row written in
    // several pieces keeps one unbroken pattern.
    const int index =
        dither_ ? matcher_->Mix(color)[kDitherCell[y & 1][column & 1]] : matcher_->Nearest(color);
    const IndexPlace place(column++, bits);
    // Other pixels share the byte, so only this one's bits are replaced. Index 2 in column 5 at 2
    // bits clears 0x30 and sets 0x20.
    row[place.byte] = (row[place.byte] & ~(place.mask << place.shift)) | index << place.shift;
  }
}

// The writer's view is the one row of the buffer, at the picture's top.
RGBRows::RGBRows(const PixelView& view)
    : bounds_(view.bounds),
      reader_(view),
      colors_(static_cast<size_t>(view.bounds.Width())),
      rgb_(static_cast<size_t>(PackedRowBytes(kFormatRGB, view.bounds.Width()))),
      writer_({rgb_.data(),
               std::ssize(rgb_),
               {bounds_.top, bounds_.left, int16_t(bounds_.top + 1), bounds_.right},
               kFormatRGB}) {}

std::span<const uint8_t> RGBRows::Row(int y) {
  // Only the reader follows `y`. The writer's single row is the top one, so each call overwrites
  // the bytes of the call before.
  reader_.Read(bounds_.left, y, colors_);
  writer_.Write(bounds_.left, bounds_.top, colors_);
  return rgb_;
}

}  // namespace ferrolink::host
