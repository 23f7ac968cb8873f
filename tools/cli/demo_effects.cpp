// The `crossfade`, `push` and `slide` scenes: a day and a night over the same hills, the one giving way to
// the other in five steps. The night comes as 16-bit pixels of half the size, which the sources convert.
#include <cmath>

#include "host/atoms/builder.h"
#include "host/imaging/effect_sources.h"
#include "host/imaging/pixel_rows.h"
#include "host/time/time_base.h"
#include "tools/cli/demo.h"

namespace ferrolink::cli {
namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr int32_t kScale = 600, kLength = 600;
constexpr FourCharTag kDay = "day "_tag, kNight = "nite"_tag;

host::Argb Shade(double red, double green, double blue) {
  const auto byte = [](double value) {
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  return host::MakeArgb(byte(red), byte(green), byte(blue));
}

// Rolling hills under a sky; the sky and the disc in it are those of the time of day.
host::UniqueWorld Landscape(PixelFormat format, int width, int height, bool night) {
  host::UniqueWorld world = host::World::Make(format, width, height);
  if (!world) return world;
  host::RowWriter writer(world->View());
  std::vector<host::Argb> row(static_cast<size_t>(width));
  const double disc_x = (night ? 0.72 : 0.3) * width, disc_y = 0.28 * height, radius = 0.07 * width;
  for (int y = 0; y < height; ++y) {
    const double v = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double hill = 0.62 + 0.06 * std::sin(u * 9.4) + 0.04 * std::sin(u * 23 + 1.3);
      const double far_hill = 0.55 + 0.05 * std::sin(u * 5.1 + 2);
      host::Argb& pixel = row[static_cast<size_t>(x)];
      if (v > hill) {
        pixel = night ? Shade(0.04, 0.10 + 0.1 * (1 - v), 0.08) : Shade(0.25 + 0.2 * v, 0.55 - 0.2 * v, 0.18);
      } else if (v > far_hill) {
        pixel = night ? Shade(0.08, 0.12, 0.2) : Shade(0.42, 0.62, 0.4);
      } else if (std::hypot(x - disc_x, y - disc_y) < radius) {
        pixel = night ? Shade(0.92, 0.92, 0.8) : Shade(1.0, 0.86, 0.35);
      } else {
        pixel = night ? Shade(0.02 + 0.1 * v, 0.03 + 0.1 * v, 0.15 + 0.25 * v)
                      : Shade(0.35 + 0.5 * v, 0.6 + 0.3 * v, 0.95);
      }
    }
    writer.Write(0, y, row);
  }
  return world;
}

// The two sources, and a parameter when one is given.
std::vector<uint8_t> Description(std::vector<host::StoredAtom> parameters = {}) {
  parameters.push_back(host::Leaf(kEffectSourceAtom, 1, host::BigEndian32({kDay})));
  parameters.push_back(host::Leaf(kEffectSourceAtom, 2, host::BigEndian32({kNight})));
  return host::StoredContainer(parameters);
}

void PlayEffect(Reel& reel, FourCharTag effect, const std::vector<uint8_t>& description) {
  const host::UniqueWorld day = Landscape(kFormatBGRA, kWidth, kHeight, false);
  const host::UniqueWorld night = Landscape(kFormatL565, kWidth / 2, kHeight / 2, true);
  const host::UniqueWorld shown = host::World::Make(kFormatBGRA, kWidth, kHeight);
  reel.Check(day && night && shown ? ResultOK : ErrOutOfMemory);
  host::EffectSource day_source(kDay), night_source(kNight);
  reel.Check(day_source.SetStill(host::DescribePixels(day->View()).get(), day->Bytes()));
  reel.Check(night_source.SetStill(host::DescribePixels(night->View()).get(), night->Bytes()));

  const host::UniqueDescription frame = host::NewDescription(effect, kWidth, kHeight, 32);
  reel.Check(frame ? ResultOK : ErrOutOfMemory);
  host::DecompressionSequence sequence(frame.get(), *shown);
  TimeBaseRecord clock{.scale = kScale, .rate = kFixedOne};
  const FrameTimeRecord time{.time = 0, .scale = kScale, .duration = kLength};
  sequence.SetTimeBase(&clock);
  sequence.SetSources(day_source.Entry(night_source.Entry()));
  for (int step = 0; step < reel.Length(); ++step) {
    clock.value = kLength * step / (reel.Length() - 1);
    reel.Check(sequence.Draw(description, {.time = &time}));
    reel.Add(*shown);
  }
}

}  // namespace

void PlayCrossFade(Reel& reel) { PlayEffect(reel, kCrossFadeSubtype, Description()); }

// The night comes in from the right.
void PlayPush(Reel& reel) {
  PlayEffect(reel, kPushSubtype,
             Description({host::Leaf(kEffectFromAtom, 1, host::BigEndian32({kFromRight}))}));
}

// The night slides in from the upper right.
void PlaySlide(Reel& reel) {
  PlayEffect(reel, kSlideSubtype,
             Description({host::Leaf(kEffectAngleAtom, 1, host::BigEndian32({45 * int64_t{kFixedOne}}))}));
}

}  // namespace ferrolink::cli
