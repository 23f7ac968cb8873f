/*
 * Reduces a transfer mode to a test for pixels to skip and a formula for pixels to mix. The
 * constructor settles the colour and the masked value that `Skips` compares with; `Mix` then
 * chooses one pair of channel and coverage formulas per call, and `MixRow` applies it to each
 * pixel. Nothing changes after construction, so one object serves any number of rows.
 */
#include "host/imaging/transfer.h"

#include <algorithm>

namespace ferrolink::host {
namespace {

constexpr int kFull = 255;
constexpr Argb kWhite = MakeArgb(kFull, kFull, kFull);

// Keeps the bits that a channel has in the format, five or six in the 16-bit ones, and leaves
// alpha out. At five bits 0xFF and 0xF8 both become 0xF8 and so match.
constexpr Argb SignificantBits(PixelFormat format) {
  if (format == kFormatB555 || format == kFormatL555) return 0xF8F8F8;
  return format == kFormatL565 ? 0xF8FCF8 : 0xFFFFFF;
}

// The weight runs from 0, all `under`, to 255, all `source`. The division rounds down: 200 over
// 100 at weight 128 is 38300 / 255, which gives 150.
constexpr int Interpolate(int source, int under, int weight) {
  return (source * weight + under * (kFull - weight)) / kFull;
}

// `mix` takes a channel of the source, of the colour under it and of the mode's colour, then the source's
// alpha. `cover` takes that alpha and answers how much of the destination the source covers.
template <class Mix, class Cover>
void MixRow(std::span<const Argb> source, std::span<Argb> destination, Argb color, Mix mix, Cover cover) {
  // The source sets the length, so the destination must have at least as many pixels.
  for (size_t i = 0; i < source.size(); ++i) {
    const Argb over = source[i], under = destination[i];
    const int alpha = AlphaOf(over);
    destination[i] = MakeArgb(mix(RedOf(over), RedOf(under), RedOf(color), alpha),
                              mix(GreenOf(over), GreenOf(under), GreenOf(color), alpha),
                              mix(BlueOf(over), BlueOf(under), BlueOf(color), alpha),
                              Interpolate(kFull, AlphaOf(under), cover(alpha)));
  }
}

}  // namespace

Transfer::Transfer(TransferMode mode, ColorRGB16 color, PixelFormat source_format)
    : mode_(WithoutDither(mode)), color_(ToArgb(color)) {
  // These two modes imply their matte, so the colour passed in is ignored.
  if (mode_ == kModePremulWhiteAlpha) color_ = kWhite;
  if (mode_ == kModePremulBlackAlpha) color_ = kOpaque;
  // `skipped_` stays 0 here, so the pixels skipped are those whose alpha is 0.
  if (IsAlphaMode(mode_)) skip_mask_ = kOpaque;
  if (mode_ == kModeTransparent) {
    skip_mask_ = SignificantBits(source_format);
    skipped_ = color_ & skip_mask_;
  }
}

void Transfer::Mix(std::span<const Argb> source, std::span<Argb> destination) const {
  // Each colour channel has its own weight, but the destination's alpha needs a single one: 255,
  // 128 and 0 average to 127.
  const int mean_weight = (RedOf(color_) + GreenOf(color_) + BlueOf(color_)) / 3;
  const auto by_alpha = [](int alpha) { return alpha; };
  const auto mix_row = [&](auto mix, auto cover) { MixRow(source, destination, color_, mix, cover); };
  switch (mode_) {
    case kModeBlend:
      return mix_row([](int over, int under, int weight, int) { return Interpolate(over, under, weight); },
                     [=](int) { return mean_weight; });
    case kModeStraightAlpha:
      return mix_row([](int over, int under, int, int alpha) { return Interpolate(over, under, alpha); },
                     by_alpha);
    case kModeStraightAlphaBlend:
      return mix_row([](int over, int under, int weight,
                        int alpha) { return Interpolate(over, under, alpha * weight / kFull); },
                     [=](int alpha) { return alpha * mean_weight / kFull; });
    default:  // What is under the source takes the place of the colour that it was premultiplied with.
      return mix_row(
          [](int over, int under, int matte, int alpha) {
            // With a white matte, 200 at alpha 128 over 0 gives 200 - 127 = 73. A channel too dark
            // for its matte, such as 100, would give -27, hence the clamp.
            return std::clamp((over * kFull + (under - matte) * (kFull - alpha)) / kFull, 0, kFull);
          },
          by_alpha);
  }
}

}  // namespace ferrolink::host
