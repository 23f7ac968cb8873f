// Plays the components that have no file form. Each scene has a file of its own and a folder of pictures.
#pragma once

#include "host/imaging/world.h"
#include "tools/cli/console.h"
#include "tools/cli/output.h"

namespace ferrolink::cli {

void Demo(const OutputOptions& output, const Console& console);

// Takes a scene's pictures in their order.
class Reel {
 public:
  Reel(const OutputOptions& output, const Console& console, const std::string& scene, int pictures);

  // How many the scene is to add.
  int Length() const { return length_; }
  void Add(const host::World& picture);

  // Throws a `Failure` that names the scene and the picture unless the status is success.
  void Check(ResultCode status) const;

 private:
  NumberedFiles pictures_;
  std::string scene_;
  int length_;
  Progress progress_;
};

void PlayCurves(Reel& reel);
void PlaySprites(Reel& reel);
void PlayCrossFade(Reel& reel);
void PlayPush(Reel& reel);
void PlaySlide(Reel& reel);

}  // namespace ferrolink::cli
