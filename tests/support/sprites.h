// Sprite tracks for tests: samples written atom by atom, and a movie that shows one track in a world.
#pragma once

#include <optional>

#include "host/imaging/world.h"
#include "host/movies/movies.h"
#include "tests/support/atoms.h"

namespace ferrolink::test {

// A picture of one colour, as a key frame of the Animation codec at 32 bits.
Bytes SolidAnimationFrame(int width, int height, host::Argb color);

// An "imag" atom that holds its picture: a stored description and the data.
StoredAtom InlineImage(FourCharTag codec, int width, int height, int depth, const Bytes& data,
                       const std::vector<StoredAtom>& more = {});
StoredAtom SolidImage(int width, int height, host::Argb color, const std::vector<StoredAtom>& more = {});

// A sprite's atom; what is left out takes the track's default.
struct SpriteAtoms {
  std::optional<Matrix3x3> matrix;
  std::optional<bool> visible;
  std::optional<int16_t> layer;
  std::optional<uint16_t> image;
  std::vector<StoredAtom> more;
};
StoredAtom SpriteAtom(uint32_t id, const SpriteAtoms& atoms);

// A key frame of sprites over an image table.
Bytes KeyFrame(const std::vector<StoredAtom>& sprites, const std::vector<StoredAtom>& images,
               const std::vector<StoredAtom>& more = {});

// `kUnstatedFormat` leaves the track's format atom out, so that its default holds.
enum SpriteSampleFormat : uint32_t { kUnstatedFormat = 0, kAgainstKeyFrame = 2, kAgainstPrevious = 4 };

// A movie at 600 to the second that shows one sprite track in a world of its size.
class SpriteMovie {
 public:
  SpriteMovie(int width, int height, uint32_t format = kAgainstKeyFrame,
              const std::vector<StoredAtom>& properties = {});

  // Samples follow each other; `PlaceSamples` then makes them play.
  void AddKeyFrame(const Bytes& sample, TimeValue duration, FourCharTag compression = 0);
  void AddOverride(const Bytes& sample, TimeValue duration, FourCharTag compression = 0);
  void PlaceSamples();

  // Draws the movie at the time into the world. Answers why the track could not be made, when it could not.
  ResultCode ShowAt(TimeValue time);
  host::Argb At(int x, int y) const { return world_->View().At(x, y); }
  std::vector<uint8_t> Picture() const { return world_->ToRGB(); }
  host::World& World() const { return *world_; }

  ComponentInstance Handler() const { return host::MediaHandlerInstance(media_); }
  Movie Get() const { return movie_.get(); }
  Track SpriteTrack() const { return track_; }

 private:
  void Add(const Bytes& sample, TimeValue duration, FourCharTag compression, uint16_t flags);

  host::UniqueWorld world_;
  host::UniqueMovie movie_;
  Track track_ = nullptr;
  Media media_ = nullptr;
  ResultCode status_ = ResultOK;
};

}  // namespace ferrolink::test
