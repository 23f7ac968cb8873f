#include "tools/cli/demo.h"

namespace ferrolink::cli {
namespace {

struct Scene {
  const char* name;
  int pictures;
  void (*play)(Reel& reel);
};

// In the order in which they play. The three effects each go from a day to a night.
// clang-format off
constexpr Scene kScenes[] = {
    {"curves", 2, PlayCurves},
    {"sprites", 5, PlaySprites},
    {"crossfade", 5, PlayCrossFade},
    {"push", 5, PlayPush},
    {"slide", 5, PlaySlide},
};
// clang-format on

}  // namespace

Reel::Reel(const OutputOptions& output, const Console& console, const std::string& scene, int pictures)
    : pictures_({(std::filesystem::path(output.folder) / scene).string(), output.force}, kPictureExtension),
      scene_(scene),
      length_(pictures),
      progress_(console, scene, pictures) {}

void Reel::Add(const host::World& picture) {
  pictures_.AddPicture(picture);
  progress_.Show(pictures_.Count());
}

void Reel::Check(ResultCode status) const {
  cli::Check(status, scene_ + ": picture " + std::to_string(pictures_.Count() + 1));
}

void Demo(const OutputOptions& output, const Console& console) {
  for (const Scene& scene : kScenes) {
    Reel reel(output, console, scene.name, scene.pictures);
    scene.play(reel);
  }
}

}  // namespace ferrolink::cli
