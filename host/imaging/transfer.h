// What a transfer mode makes of a source colour and the colour under it.
#pragma once

#include "host/imaging/pixel_view.h"

namespace ferrolink::host {

constexpr bool IsAlphaMode(TransferMode mode) {
  const TransferMode plain = WithoutDither(mode);
  return (plain >= kModeStraightAlpha && plain <= kModePremulBlackAlpha) ||
         plain == kModeStraightAlphaBlend || plain == kModePremulColorAlpha;
}

class Transfer {
 public:
  // The colour is that of a `Composition`. The transparent one is matched at the source format's precision.
  Transfer(TransferMode mode, ColorRGB16 color, PixelFormat source_format);

  bool Copies() const { return !Skips() && !Mixes(); }

  // Whether some colours leave the destination as it is, and whether this one does.
  bool Skips() const { return skip_mask_ != 0; }
  bool Skips(Argb color) const { return (color & skip_mask_) == skipped_; }

  bool Mixes() const { return mode_ == kModeBlend || IsAlphaMode(mode_); }
  void Mix(std::span<const Argb> source, std::span<Argb> destination) const;

 private:
  TransferMode mode_;
  Argb color_;
  Argb skip_mask_ = 0;
  Argb skipped_ = 0;
};

}  // namespace ferrolink::host
