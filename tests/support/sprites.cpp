/*
 * Builds sprite samples as nested atoms and plays them in a movie. Pictures are coded here as
 * run-length frames, wrapped with their description into image atoms and gathered with the sprites
 * into a key frame. `SpriteMovie` makes the track first, then takes samples, then places them in
 * the track, and only then can it draw them. If the media cannot be made, adding and placing do
 * nothing and drawing returns the stored error.
 */
#include "tests/support/sprites.h"

#include "host/imaging/descriptions.h"
#include "host/movies/playback.h"

namespace ferrolink::test {
namespace {

using host::BigEndian, host::BigEndian16, host::BigEndian32, host::Leaf, host::Parent;

constexpr int kTimeScale = 600;
// The longest run whose negated length still fits a signed byte.
constexpr int kLongestRun = 128;

}  // namespace

Bytes SolidAnimationFrame(int width, int height, host::Argb color) {
  ByteWriter lines;
  for (int y = 0; y < height; ++y) {
    lines.Byte(1);  // Skip no pixels.
    // A width of 300 gives runs of 128, 128 and 44; a width of 129 leaves one pixel, written as a
    // literal.
    for (int x = 0; x < width; x += kLongestRun) {
      const int run = std::min(kLongestRun, width - x);
      lines.Byte(run == 1 ? 1 : -run).Big32(color);  // A run repeats at least two pixels.
    }
    // Ends the line, as the zero skip below ends the frame.
    lines.Byte(0xFF);
  }
  lines.Byte(0);
  const Bytes data = lines;
  // The size counts itself and the 16-bit header: 8 bytes of data give 14.
  return ByteWriter().Big32(6 + data.size()).Big16(0).Add(data);
}

StoredAtom InlineImage(FourCharTag codec, int width, int height, int depth, const Bytes& data,
                       const std::vector<StoredAtom>& more) {
  const host::UniqueDescription description = host::NewDescription(codec, width, height, depth);
  Bytes stored = host::StoreDescription(description.get());
  // The data follows the stored description directly, in the same leaf.
  stored.insert(stored.end(), data.begin(), data.end());
  std::vector<StoredAtom> children = {Leaf("imda"_tag, 1, stored)};
  children.insert(children.end(), more.begin(), more.end());
  return Parent("imag"_tag, 1, children);
}

StoredAtom SolidImage(int width, int height, host::Argb color, const std::vector<StoredAtom>& more) {
  return InlineImage("rle "_tag, width, height, 32, SolidAnimationFrame(width, height, color), more);
}

StoredAtom SpriteAtom(uint32_t id, const SpriteAtoms& atoms) {
  std::vector<StoredAtom> children;
  if (atoms.matrix) children.push_back(Leaf(1, 1, BigEndian(*atoms.matrix)));
  // Tests whether a value was given, not what it is: `visible` set to false still writes an atom,
  // with 0.
  if (atoms.visible) children.push_back(Leaf(4, 1, BigEndian16({*atoms.visible})));
  if (atoms.layer) children.push_back(Leaf(5, 1, BigEndian16({*atoms.layer})));
  if (atoms.image) children.push_back(Leaf(100, 1, BigEndian16({*atoms.image})));
  children.insert(children.end(), atoms.more.begin(), atoms.more.end());
  return Parent("sprt"_tag, id, children);
}

Bytes KeyFrame(const std::vector<StoredAtom>& sprites, const std::vector<StoredAtom>& images,
               const std::vector<StoredAtom>& more) {
  std::vector<StoredAtom> atoms = sprites;
  std::vector<StoredAtom> table;
  for (size_t i = 0; i < images.size(); ++i) table.push_back(images[i]);
  // Without images there is no "dflt" atom at all.
  if (!images.empty()) atoms.push_back(Parent("dflt"_tag, 1, {Parent("imct"_tag, 1, table)}));
  atoms.insert(atoms.end(), more.begin(), more.end());
  return host::StoredContainer(atoms);
}

// Width and height become fixed-point numbers for the track, while the world takes them as whole
// pixels.
SpriteMovie::SpriteMovie(int width, int height, uint32_t format, const std::vector<StoredAtom>& properties)
    : world_(host::World::Make(kFormatBGRA, width, height)), movie_(host::NewMovie()) {
  host::SetMoviePort(movie_.get(), world_->Port(), world_->Device());
  track_ = host::CreateMovieTrack(movie_.get(), width * kFixedOne, height * kFixedOne, 0);
  std::vector<StoredAtom> atoms = properties;
  if (format != kUnstatedFormat) atoms.push_back(Leaf(103, 1, BigEndian32({format})));
  media_ = host::NewHeldMedia(track_, kSpriteMediaType, kTimeScale, host::StoredContainer(atoms));
  // Kept for `ShowAt`, since a constructor cannot return it.
  if (!media_) status_ = host::LastMovieError();
}

void SpriteMovie::Add(const Bytes& sample, TimeValue duration, FourCharTag compression, uint16_t flags) {
  if (!media_) return;
  const AtomSampleDescRecord description = {
      .size = sizeof description, .format = kSpriteMediaType, .compression = compression};
  const std::span bytes(reinterpret_cast<const uint8_t*>(&description), sizeof description);
  host::AddHeldSample(media_, sample, duration, bytes, flags);
}

void SpriteMovie::AddKeyFrame(const Bytes& sample, TimeValue duration, FourCharTag compression) {
  Add(sample, duration, compression, 0);
}

void SpriteMovie::AddOverride(const Bytes& sample, TimeValue duration, FourCharTag compression) {
  // Marks the sample as no sync sample, so that playback has to start from an earlier key frame.
  Add(sample, duration, compression, kSampleNotSync);
}

void SpriteMovie::PlaceSamples() {
  // Takes the media's duration at this moment, so samples added later are not covered. The media
  // plays from track time 0 at its normal rate.
  if (media_) host::PlaceMediaInTrack(track_, 0, 0, host::MediaDuration(media_), kFixedOne);
}

ResultCode SpriteMovie::ShowAt(TimeValue time) {
  if (status_) return status_;
  // The time must be set before the movie is idled, which does the drawing.
  host::SetMovieTime(movie_.get(), time);
  const host::WorldScope scope(*world_);
  return host::IdleMovie(movie_.get());
}

}  // namespace ferrolink::test
