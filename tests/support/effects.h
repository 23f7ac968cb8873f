// Effect frames for tests: descriptions, two pictures to move between, and the clock that times them.
#pragma once

#include "host/imaging/effect_sources.h"
#include "host/time/time_base.h"
#include "tests/support/atoms.h"
#include "tests/support/canvas.h"

namespace ferrolink::test {

inline constexpr FourCharTag kOldSource = "srcA"_tag;
inline constexpr FourCharTag kNewSource = "srcB"_tag;

// `src ` atoms 1 and 2 naming the two sources, then the parameters.
inline Bytes EffectDescription(const std::vector<StoredAtom>& parameters = {},
                               std::vector<FourCharTag> sources = {kOldSource, kNewSource}) {
  std::vector<StoredAtom> atoms;
  for (size_t i = 0; i < sources.size(); ++i) {
    atoms.push_back(Leaf(kEffectSourceAtom, static_cast<uint32_t>(i + 1), BigEndian32({sources[i]})));
  }
  atoms.insert(atoms.end(), parameters.begin(), parameters.end());
  return StoredContainer(atoms);
}

inline StoredAtom FixedParameter(FourCharTag tag, double value) {
  return Leaf(tag, 1, BigEndian32({static_cast<int64_t>(value * kFixedOne)}));
}

// A parameter that runs from one value to another over the effect.
inline StoredAtom TweenedParameter(FourCharTag tag, double from, double to) {
  return Parent(
      tag, 1,
      {Leaf(kTweenKindAtom, 1, BigEndian32({kTweenFixed})),
       Leaf(kTweenDataAtom, 1,
            BigEndian32({static_cast<int64_t>(from * kFixedOne), static_cast<int64_t>(to * kFixedOne)}))});
}

// Noise pixels, described as uncompressed data of the format.
struct Picture {
  host::UniqueDescription description;
  Bytes pixels;
  int width;
  int height;
  int pixel_bytes;

  Picture(PixelFormat format, int width_, int height_, uint64_t seed)
      : description(host::NewDescription(format, width_, height_, host::PixelSizeOfFormat(format))),
        width(width_),
        height(height_),
        pixel_bytes(host::PixelSizeOfFormat(format) / 8) {
    pixels = Random(seed).Noise(static_cast<size_t>(width * height * pixel_bytes));
    (*description)->data_size = static_cast<int32_t>(pixels.size());
  }

  // As `Canvas` reads them: the bytes of memory in order.
  uint32_t At(int x, int y) const {
    uint32_t value = 0;
    for (int i = 0; i < pixel_bytes; ++i) value = value << 8 | pixels[(y * width + x) * pixel_bytes + i];
    return value;
  }
};

// A frame that lasts the whole effect, and a clock to move through it.
struct EffectClock {
  static constexpr int32_t kScale = 600;
  static constexpr int32_t kLength = 600;

  TimeBaseRecord clock{.value = 0, .scale = kScale, .rate = kFixedOne};
  FrameTimeRecord frame{.time = 0, .scale = kScale, .duration = kLength};

  host::FrameOptions At(int64_t time) {
    clock.value = time;
    return {.time = &frame};
  }
};

}  // namespace ferrolink::test
