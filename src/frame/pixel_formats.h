// The direct-colour destination formats as traits, so that a family of drawing routines is one template.
// A `Pixel` is the value that a native load of the pixel's bytes gives: write it with `StoreNative`.
#pragma once

#include "frame/records/byte_order.h"
#include "frame/records/graphics.h"

namespace ferrolink {

struct Color8 {
  uint8_t alpha, red, green, blue;
};

// A colour as a native x-5-5-5 value.
using Color555 = uint16_t;

constexpr Color555 Make555(unsigned red5, unsigned green5, unsigned blue5) {
  return static_cast<Color555>(red5 << 10 | green5 << 5 | blue5);
}
constexpr uint8_t Red5(Color555 color) { return color >> 10 & 0x1F; }
constexpr uint8_t Green5(Color555 color) { return color >> 5 & 0x1F; }
constexpr uint8_t Blue5(Color555 color) { return color & 0x1F; }

constexpr uint8_t Widen5(uint8_t channel) { return static_cast<uint8_t>(channel << 3 | channel >> 2); }

// The alpha of a widened colour is 0.
constexpr Color8 Widen555(Color555 color) {
  return {0, Widen5(Red5(color)), Widen5(Green5(color)), Widen5(Blue5(color))};
}
constexpr Color555 NarrowTo555(Color8 color) {
  return Make555(color.red >> 3, color.green >> 3, color.blue >> 3);
}

template <PixelFormat kCode>
struct Format16 {
  using Pixel = uint16_t;
  static constexpr PixelFormat kFormat = kCode;

  // 5-6-5 green is the five bits followed by a copy of the lowest.
  static constexpr Pixel From555(Color555 color) {
    if constexpr (kCode == kFormatL565) return static_cast<Pixel>((color & 0x7FE0) << 1 | (color & 0x3F));
    return kCode == kFormatB555 ? Swap16(color) : color;
  }
  static constexpr Color555 To555(Pixel pixel) {
    if constexpr (kCode == kFormatL565) return static_cast<Color555>((pixel >> 1 & 0x7FE0) | (pixel & 0x1F));
    return From555(pixel);
  }
  static constexpr Pixel FromColor(Color8 color) { return From555(NarrowTo555(color)); }
  static constexpr Color8 ToColor(Pixel pixel) { return Widen555(To555(pixel)); }
};

// The numbers are the channels' byte positions in memory.
template <PixelFormat kCode, int kAlphaAt, int kRedAt, int kGreenAt, int kBlueAt>
struct Format32 {
  using Pixel = uint32_t;
  static constexpr PixelFormat kFormat = kCode;
  static constexpr int kAlphaByte = kAlphaAt, kRedByte = kRedAt, kGreenByte = kGreenAt, kBlueByte = kBlueAt;

  static constexpr Pixel FromColor(Color8 color) {
    return Pixel{color.alpha} << 8 * kAlphaAt | Pixel{color.red} << 8 * kRedAt |
           Pixel{color.green} << 8 * kGreenAt | Pixel{color.blue} << 8 * kBlueAt;
  }
  static constexpr Color8 ToColor(Pixel pixel) {
    const auto byte = [pixel](int at) { return static_cast<uint8_t>(pixel >> 8 * at); };
    return {byte(kAlphaAt), byte(kRedAt), byte(kGreenAt), byte(kBlueAt)};
  }
  static constexpr Pixel From555(Color555 color) { return FromColor(Widen555(color)); }
  static constexpr Color555 To555(Pixel pixel) { return NarrowTo555(ToColor(pixel)); }
};

using To16 = Format16<kFormatB555>;
using ToL555 = Format16<kFormatL555>;
using ToL565 = Format16<kFormatL565>;
using To32 = Format32<kFormatARGB, 0, 1, 2, 3>;
using ToBGRA = Format32<kFormatBGRA, 3, 2, 1, 0>;
using ToABGR = Format32<kFormatABGR, 0, 3, 2, 1>;
using ToRGBA = Format32<kFormatRGBA, 3, 0, 1, 2>;

template <class Format>
concept Is16BitFormat = sizeof(typename Format::Pixel) == 2;
template <class Format>
concept Is32BitFormat = sizeof(typename Format::Pixel) == 4;

// A `ColorLookupRecord` entry that was made for a direct-colour device, as a pixel.
template <class Format>
typename Format::Pixel PixelOfLookupEntry(const uint8_t* entry, int half = 0) {
  if constexpr (Is16BitFormat<Format>) {
    return Format::From555(LoadNative<Color555>(entry + half * sizeof(Color555)));
  } else {
    return Format::FromColor(ToBGRA::ToColor(LoadNative<uint32_t>(entry)));
  }
}

// Calls `choose` with the traits of `format` and answers its answer, or `otherwise` for any other format.
// This is how a routine is chosen once for a frame.
template <class Result, class Choose>
constexpr Result WithDirectFormat(PixelFormat format, Result otherwise, Choose choose) {
  switch (format) {
    case kFormatB555: return choose(To16{});
    case kFormatL555: return choose(ToL555{});
    case kFormatL565: return choose(ToL565{});
    case kFormatARGB: return choose(To32{});
    case kFormatBGRA: return choose(ToBGRA{});
    case kFormatABGR: return choose(ToABGR{});
    case kFormatRGBA: return choose(ToRGBA{});
    default: return otherwise;
  }
}

// 16 or 32 for the formats above, else 0.
constexpr int DirectPixelSize(PixelFormat format) {
  return WithDirectFormat(format, 0,
                          []<class Format>(Format) { return int{8 * sizeof(typename Format::Pixel)}; });
}

}  // namespace ferrolink
