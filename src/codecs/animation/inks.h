// How one unit becomes destination pixels. `Ink<Unit, Destination>` has `Convert`, which reads a unit as a
// value. Most values are simply stored; an ink that has `Put` decides anew at each place what to write.
#pragma once

#include <tmmintrin.h>

#include <array>

#include "codecs/animation/line_routines.h"
#include "frame/pixel_formats.h"
#include "frame/pixel_rows.h"
#include "frame/records/cpu.h"

namespace ferrolink::animation {

template <int kBits>
struct UnitOfDepth {
  // A unit is not always one pixel: `Unit8` is four pixels in 4 bytes and `Unit1` sixteen in 2,
  // while `Unit24` is a single pixel in 3.
  static constexpr int kDepth = kBits;
  static constexpr int kBytes = UnitBytes(kBits);
};
using Unit1 = UnitOfDepth<1>;
using Unit8 = UnitOfDepth<8>;  // Also stands for depths 2 and 4 where they are only copied.
using Unit16 = UnitOfDepth<16>;
using Unit24 = UnitOfDepth<24>;
using Unit32 = UnitOfDepth<32>;

// Destinations besides the direct formats.
struct AsStored;
struct Remapped;
struct To8;
struct To8Dithered;
template <TransferMode kMode, class Format>
struct Blended;

template <class Unit, class Format>
typename Format::Pixel PixelOfUnit(const uint8_t* unit) {
  // There is no branch for depth 8 and below, whose units are indexes and need a lookup table; the
  // indexed inks below handle them. The 32-bit unit has its alpha first.
  if constexpr (Unit::kDepth == 16) return Format::From555(LoadBig16(unit));
  if constexpr (Unit::kDepth == 24) return Format::FromColor({0, unit[0], unit[1], unit[2]});
  if constexpr (Unit::kDepth == 32) return Format::FromColor({unit[0], unit[1], unit[2], unit[3]});
}

template <class Unit, class Format>
struct Ink {
  static constexpr int kBytes = sizeof(typename Format::Pixel);
  const uint8_t* lookup;

  auto Convert(const uint8_t* unit) const { return PixelOfUnit<Unit, Format>(unit); }
};

// ---- Indexed sources

template <class Unit>
struct Ink<Unit, AsStored> {
  static constexpr int kBytes = Unit::kBytes;
  const uint8_t* lookup;

  auto Convert(const uint8_t* unit) const { return LoadNative<std::array<uint8_t, kBytes>>(unit); }
};

template <class Format>
requires requires { typename Format::Pixel; }
// The constraint admits only destinations with a `Pixel` type. `AsStored` and `Remapped` are
// merely declared, so they fail it and go to their own inks. One 4-byte unit becomes four pixels.
struct Ink<Unit8, Format> {
  using Pixels = std::array<typename Format::Pixel, Unit8::kBytes>;
  static constexpr int kBytes = sizeof(Pixels);
  const uint8_t* lookup;

  Pixels Convert(const uint8_t* unit) const {
    Pixels pixels;
    for (int i = 0; i < Unit8::kBytes; ++i) {
      pixels[i] = PixelOfLookupEntry<Format>(lookup + unit[i] * ColorLookupRecord::kEntryBytes, i % 2);
    }
    return pixels;
  }
};

template <>
struct Ink<Unit8, Remapped> {
  static constexpr int kBytes = Unit8::kBytes;
  const uint8_t* lookup;

  std::array<uint8_t, kBytes> Convert(const uint8_t* unit) const {
    // Takes the first byte of the entry, which here is an index into the destination's colours
    // rather than a colour.
    const auto index = [&](int i) { return lookup[unit[i] * ColorLookupRecord::kEntryBytes]; };
    return {index(0), index(1), index(2), index(3)};
  }
};

// ---- Colours into an indexed destination

// The four indexes that the inverse table offers for a colour.
template <class Unit>
const uint8_t* CandidatesOf(const uint8_t* unit, const uint8_t* lookup) {
  // Halving drops the lowest bit of the 555 value, so 0x1234 and 0x1235 share an entry, and the
  // remainder keeps the key inside the table.
  const size_t key = PixelOfUnit<Unit, ToL555>(unit) / 2 % ColorLookupRecord::kInverseEntries;
  return lookup + key * ColorLookupRecord::kEntryBytes;
}

template <class Unit>
struct Ink<Unit, To8> {
  static constexpr int kBytes = 1;
  const uint8_t* lookup;

  uint8_t Convert(const uint8_t* unit) const { return CandidatesOf<Unit>(unit, lookup)[0]; }
};

// Which candidate goes where: [row][column].
using DitherPattern = std::array<std::array<uint8_t, 4>, 4>;
// In both 16-bit patterns each row and each column has all four candidates once. In the 24-bit
// pattern each two-by-two block has all four.
inline constexpr DitherPattern kDither16 = {{{0, 1, 2, 3}, {3, 0, 1, 2}, {1, 2, 3, 0}, {2, 3, 0, 1}}};
inline constexpr DitherPattern kDither16Double = {{{0, 1, 2, 3}, {1, 2, 3, 0}, {3, 0, 1, 2}, {2, 3, 0, 1}}};
inline constexpr DitherPattern kDither24 = {{{0, 1, 0, 1}, {2, 3, 2, 3}, {0, 1, 0, 1}, {2, 3, 2, 3}}};

template <class Unit>
struct Ink<Unit, To8Dithered> {
  static constexpr int kBytes = 1;
  const uint8_t* lookup;
  unsigned line = 0;
  unsigned blocks_written = 0;

  // Has to be called before each line: `Put` and `PutBlock` take their row from `line`, and
  // `PutBlock` its column from the count that restarts here.
  void BeginLine(int coded_line) {
    line = coded_line;
    blocks_written = 0;
  }

  // Gives the place of the four candidates instead of a pixel, so a run looks its colour up once
  // and still dithers at every place.
  const uint8_t* Convert(const uint8_t* unit) const { return CandidatesOf<Unit>(unit, lookup); }

  // The pattern's column goes by the address, so that it stays put on the screen when the picture moves.
  void Put(uint8_t* to, const uint8_t* candidates) const {
    const DitherPattern& pattern = Unit::kDepth == 16 ? kDither16 : kDither24;
    *to = candidates[pattern[line % 4][reinterpret_cast<uintptr_t>(to) % 4]];
  }

  void PutBlock(uint8_t* upper, uint8_t* lower, const uint8_t* candidates) {
    const DitherPattern& pattern = Unit::kDepth == 16 ? kDither16Double : kDither24;
    const unsigned row = line % 2 * 2;
    const unsigned column = blocks_written++ % 2 * 2;
    for (unsigned i = 0; i < 2; ++i) {
      upper[i] = candidates[pattern[row][column + i]];
      lower[i] = candidates[pattern[row + 1][column + i]];
    }
  }
};

// ---- Alpha

template <TransferMode kMode, class Format>
struct Ink<Unit32, Blended<kMode, Format>> {
  using Pixel = typename Format::Pixel;
  static constexpr int kBytes = sizeof(Pixel);
  static constexpr int kOpaque = 255;
  const uint8_t* lookup;

  Color8 Convert(const uint8_t* unit) const { return LoadNative<Color8>(unit); }

  void Put(uint8_t* to, Color8 source) const {
    // Fully clear pixels leave the destination untouched, and opaque ones are stored without
    // reading it. Only the alphas between pay for a blend.
    if (source.alpha == 0) return;
    StoreNative(to, source.alpha == kOpaque ? Format::FromColor({0, source.red, source.green, source.blue})
                                            : Blend(source, LoadNative<Pixel>(to)));
  }

  static Pixel Blend(Color8 source, Pixel pixel) {
    const int alpha = source.alpha;
    const int rest = kOpaque - alpha;
    if constexpr (Is16BitFormat<Format>) {
      const Color555 under = Format::To555(pixel);
      // The 5-bit value is brought to 8 bits by the factor 8, and 2048 takes off both that factor
      // and the weight of 256. For 200 over 10 at alpha 128 this is (25600 + 10160) / 2048 = 17.
      // Dividing by 256 instead of 255 keeps the result within 31.
      const auto mix = [=](int over, int under5) { return (over * alpha + under5 * 8 * rest) / 2048; };
      return Format::From555(Make555(mix(source.red, Red5(under)), mix(source.green, Green5(under)),
                                     mix(source.blue, Blue5(under))));
    } else {
      const Color8 under = Format::ToColor(pixel);
      const auto mix = [=](int over, int under8) {
        // Premultiplied colours already contain their alpha, so the factor of 255 just cancels the
        // division. The last case first takes off `rest`, the share that white has added. At alpha
        // 128 a colour of 200 comes as 200, as 100 or as 227; over 50 the first gives 125 and the
        // other two 124.
        const int weighted = kMode == kModeStraightAlpha      ? over * alpha
                             : kMode == kModePremulBlackAlpha ? over * kOpaque
                                                              : (over - rest) * kOpaque;
        return static_cast<uint8_t>((weighted + under8 * rest) / kOpaque);
      };
      return Format::FromColor(
          {0, mix(source.red, under.red), mix(source.green, under.green), mix(source.blue, under.blue)});
    }
  }
};

// ---- Writing with an ink

template <class AnyInk>
concept DecidesAtEachPlace = requires {
  &AnyInk::Put;
};

// For these pairs the unit's bytes are already the destination's, so `PutLiteral` copies them
// without `Convert`.
template <class Unit, class Destination>
inline constexpr bool kCopiesUnits = std::is_same_v<Destination, AsStored> ||
                                     (Unit::kDepth == 16 && std::is_same_v<Destination, To16>) ||
                                     (Unit::kDepth == 32 && std::is_same_v<Destination, To32>);

template <class Unit, class Destination>
inline constexpr bool kReordersBytes = Unit::kDepth >= 24 && Is32BitFormat<Destination>;

// Where each byte of four destination pixels comes from; a negative place gives 0.
template <class Unit, class Format>
constexpr std::array<int8_t, kVectorBytes> ByteOrderOfFourPixels() {
  std::array<int8_t, kVectorBytes> order = {};
  for (int pixel = 0; pixel < 4; ++pixel) {
    // Red is the first of a unit's last three bytes. Pixel 2 has it at byte 6 in 24-bit units and
    // at byte 9 in 32-bit ones, with alpha just before it at 8.
    const int red = pixel * Unit::kBytes + Unit::kBytes - 3;
    order[4 * pixel + Format::kAlphaByte] = Unit::kDepth == 32 ? red - 1 : -1;
    order[4 * pixel + Format::kRedByte] = red;
    order[4 * pixel + Format::kGreenByte] = red + 1;
    order[4 * pixel + Format::kBlueByte] = red + 2;
  }
  return order;
}

// Four pixels at a time, for as long as a whole vector of units is there to load. Answers how many it did.
template <class Unit, class Format>
[[gnu::target("ssse3")]] int ReorderUnits(uint8_t* to, const uint8_t* units, int count) {
  static constexpr auto kOrder = ByteOrderOfFourPixels<Unit, Format>();
  // A load reads 16 bytes though four 24-bit units fill only 12, so six units must remain for it
  // to stay inside the input. Of ten such units the loop does eight and leaves two to the caller.
  // The function is built for SSSE3, so the caller has to ask `HasSSSE3` first.
  constexpr int kUnitsLoaded = DivideRoundingUp<int>(kVectorBytes, Unit::kBytes);
  const __m128i order = LoadVector(kOrder.data());
  int done = 0;
#pragma GCC unroll 4
  for (; done + kUnitsLoaded <= count; done += 4) {
    StoreVector(to + done * 4, _mm_shuffle_epi8(LoadVector(units + done * Unit::kBytes), order));
  }
  return done;
}

template <class AnyInk, class Value>
void PutUnit(const AnyInk& ink, uint8_t* to, Value value) {
  if constexpr (DecidesAtEachPlace<AnyInk>) {
    ink.Put(to, value);
  } else {
    StoreNative(to, value);
  }
}

template <class Unit, class Destination>
void PutLiteral(const Ink<Unit, Destination>& ink, uint8_t* __restrict to, const uint8_t* units, int count) {
  if constexpr (kCopiesUnits<Unit, Destination>) {
    CopyPixels(to, units, count * Unit::kBytes);
  } else {
    // Carries over from the vector loop, so the plain loop below picks up the units that it left,
    // or does all of them.
    int i = 0;
    if constexpr (kReordersBytes<Unit, Destination>) {
      constexpr int kWorthACall = 8;
      if (count >= kWorthACall && HasSSSE3()) i = ReorderUnits<Unit, Destination>(to, units, count);
    }
    for (; i < count; ++i) PutUnit(ink, to + i * ink.kBytes, ink.Convert(units + i * Unit::kBytes));
  }
}

template <class AnyInk>
void PutRun(const AnyInk& ink, uint8_t* to, const uint8_t* unit, int count) {
  // The unit is converted once for the whole run. An ink with `Put` still goes place by place, as
  // its result depends on the address or on the pixel already there.
  const auto value = ink.Convert(unit);
  if constexpr (DecidesAtEachPlace<AnyInk>) {
    for (int i = 0; i < count; ++i) ink.Put(to + i * ink.kBytes, value);
  } else {
    FillPixels(to, value, count);
  }
}

// One unit as two by two pixels.
template <class AnyInk, class Value>
void PutBlock(AnyInk& ink, uint8_t* upper, uint8_t* lower, Value value) {
  if constexpr (DecidesAtEachPlace<AnyInk>) {
    // An ink that has `Put` must bring its own `PutBlock` to be used here. The dithering ink does;
    // the alpha ink has none, so this will not compile for it.
    ink.PutBlock(upper, lower, value);
  } else {
    // Each store writes two pixels side by side, so both rows need room for twice `kBytes`.
    StoreNative(upper, std::array{value, value});
    StoreNative(lower, std::array{value, value});
  }
}

}  // namespace ferrolink::animation
