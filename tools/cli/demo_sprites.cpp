// The `sprites` scene: a sprite track of Animation-compressed pictures, a hill, trees and a sun over a
// background sky, with a ball that a tween track carries along a curve.
#include "host/atoms/builder.h"
#include "host/imaging/compression.h"
#include "host/imaging/decompression.h"
#include "host/movies/movies.h"
#include "host/movies/playback.h"
#include "host/tweens/builder.h"
#include "tools/cli/demo.h"
#include "tools/drawing/vector_stream.h"

namespace ferrolink::cli {
namespace {

using namespace drawing;
using host::BigEndian, host::BigEndian16, host::BigEndian32, host::Leaf, host::Parent, host::StoredAtom;

constexpr int kWidth = 480, kHeight = 270;
constexpr int kTimeScale = 600;
constexpr TimeValue kDuration = 3 * kTimeScale;
constexpr int kPictures = 5;
constexpr int kBallRadius = 22;
constexpr uint32_t kBall = 5;
constexpr int16_t kBackgroundLayer = 32767;
constexpr TransferMode kStraightAlpha = 256;
constexpr uint32_t kMatrixInput = 6;

// A picture drawn by the Curve decompressor, then compressed as an Animation key frame: the stored
// description and the frame, as an image of a sprite key frame holds them.
std::vector<uint8_t> Picture(int width, int height, const VectorStream& drawing, Reel& reel) {
  const host::UniqueWorld world = host::World::Make(kFormatBGRA, width, height);
  const host::UniqueDescription curve = host::NewDescription(kCurveCodecType, width, height, 32);
  const host::UniqueDescription animation = host::NewDescription("rle "_tag, width, height, 32);
  reel.Check(world && curve && animation ? ResultOK : ErrOutOfMemory);
  reel.Check(host::DecompressionSequence(curve.get(), *world).Draw(drawing.Bytes()));
  host::CompressionSequence compressor(animation.get());
  reel.Check(compressor.Compress(world->View(), host::FrameKind::kKey));
  std::vector<uint8_t> image = host::StoreDescription(animation.get());
  image.insert(image.end(), compressor.Frame().begin(), compressor.Frame().end());
  return image;
}

StoredAtom Image(const std::vector<uint8_t>& picture, Point registration = {}) {
  return Parent("imag"_tag, 1,
                {Leaf("imda"_tag, 1, picture),
                 Leaf("imrg"_tag, 1, BigEndian32({ToFixed(registration.x), ToFixed(registration.y)}))});
}

std::vector<uint8_t> Sky(Reel& reel) {
  VectorStream stream;
  stream.Rule(kFillWinding).LinearGradient(180, {{0, 0xFF1B3A7A}, {0.6, 0xFF6FA8DC}, {1, 0xFFF6D7A7}});
  stream.Draw(Path().Rectangle(0, 0, kWidth, kHeight));
  return Picture(kWidth, kHeight, stream, reel);
}

std::vector<uint8_t> Hill(Reel& reel) {
  VectorStream stream;
  Path hill;
  hill.To({0, 90}).Via({kWidth * 0.3, -20}).To({kWidth * 0.65, 50}).Via({kWidth * 0.85, 80}).To({kWidth, 30});
  hill.To({kWidth, 100}).To({0, 100});
  stream.Rule(kFillWinding).LinearGradient(180, {{0, 0xFF4E9F3D}, {1, 0xFF1E5128}}).Draw(hill);
  return Picture(kWidth, 100, stream, reel);
}

std::vector<uint8_t> Tree(Reel& reel) {
  VectorStream stream;
  stream.Rule(kFillWinding).Color(0xFF6B4226).Draw(Path().Rectangle(13, 44, 19, 60));
  stream.Color(0xFF2D6A4F).Draw(Path().Polygon({{16, 0}, {32, 48}, {0, 48}}));
  return Picture(32, 60, stream, reel);
}

std::vector<uint8_t> Sun(Reel& reel) {
  VectorStream stream;
  stream.Rule(kFillWinding)
      .CircularGradient({30, 30}, 30, {{0, 0xFFFF9F1C}, {0.3, 0xFFFFC93C}, {1, 0xFFFFF3B0}});
  stream.Draw(Path().Circle({30, 30}, 30));
  return Picture(60, 60, stream, reel);
}

std::vector<uint8_t> Ball(Reel& reel) {
  const Point centre = {kBallRadius, kBallRadius};
  VectorStream stream;
  stream.Rule(kFillWinding)
      .CircularGradient(centre - Point{7, 7}, 2 * kBallRadius,
                        {{0, 0xFF5C0A12}, {0.7, 0xFFE63946}, {1, 0xFFFFFFFF}});
  stream.Draw(Path().Circle(centre, kBallRadius));
  return Picture(2 * kBallRadius, 2 * kBallRadius, stream, reel);
}

Matrix3x3 At(double x, double y) {
  return {.a = kFixedOne, .d = kFixedOne, .tx = ToFixed(x), .ty = ToFixed(y), .w = kFractOne};
}

// Drawn with its alpha, so that only the picture's shape shows.
StoredAtom Sprite(uint32_t id, uint16_t image, const Matrix3x3& matrix, int16_t layer) {
  std::vector<uint8_t> mode = BigEndian32({kStraightAlpha});
  mode.resize(mode.size() + sizeof(ColorRGB16));
  return Parent("sprt"_tag, id,
                {Leaf(1, 1, BigEndian(matrix)), Leaf(4, 1, BigEndian16({1})),
                 Leaf(5, 1, BigEndian16({layer})), Leaf(6, 1, mode), Leaf(100, 1, BigEndian16({image}))});
}

std::vector<uint8_t> Scene(Reel& reel) {
  const std::vector<StoredAtom> images = {Image(Sky(reel)), Image(Hill(reel)), Image(Tree(reel), {16, 60}),
                                          Image(Sun(reel), {30, 30}),
                                          Image(Ball(reel), {kBallRadius, kBallRadius})};
  return host::StoredContainer({Sprite(1, 1, kIdentityMatrix, kBackgroundLayer),
                                Sprite(2, 2, At(0, kHeight - 100), 3), Sprite(3, 3, At(120, kHeight - 44), 2),
                                Sprite(4, 3, At(390, kHeight - 58), 2), Sprite(6, 4, At(400, 56), 4),
                                Sprite(kBall, 5, kIdentityMatrix, 1),
                                Parent("dflt"_tag, 1, {Parent("imct"_tag, 1, images)})});
}

// The ball's way: two bounces over the hill, from its left foot to its top and on to its right side, then a
// high arc through the sky back to where it started. A path always closes, so it ends where it began: a
// way that ended elsewhere would bring the ball back along a straight line through the hill.
std::vector<uint8_t> Flight() {
  Path path;
  path.To({40, 211})
      .Via({110, 60})
      .To({190, 171})
      .Via({300, 80})
      .To({440, 200})
      .Via({240, -120})
      .To({40, 211});
  return VectorStream().Draw(path).Bytes();
}

}  // namespace

void PlaySprites(Reel& reel) {
  const host::UniqueWorld world = host::World::Make(kFormatBGRA, kWidth, kHeight);
  const host::UniqueMovie movie = host::NewMovie();
  reel.Check(world && movie ? ResultOK : ErrOutOfMemory);
  host::SetMoviePort(movie.get(), world->Port(), world->Device());
  const Track track = host::CreateMovieTrack(movie.get(), kWidth * kFixedOne, kHeight * kFixedOne, 0);
  const Media media = host::NewHeldMedia(track, kSpriteMediaType, kTimeScale);
  reel.Check(media ? ResultOK : host::LastMovieError());
  const AtomSampleDescRecord description = {.size = sizeof description, .format = kSpriteMediaType};
  reel.Check(host::AddHeldSample(media, Scene(reel), kDuration,
                                 {reinterpret_cast<const uint8_t*>(&description), sizeof description}));
  reel.Check(host::PlaceMediaInTrack(track, 0, 0, kDuration, kFixedOne));

  const StoredAtom flight = host::Tween(1, kPathToTranslationTween, Flight());
  const Track tweens = host::NewTweenTrack(movie.get(), {{host::StoredContainer({flight}), kDuration}});
  reel.Check(tweens ? ResultOK : host::LastMovieError());
  reel.Check(host::DriveTrack(track, tweens, {{.type = kMatrixInput, .object = kBall, .tween = 1}}));

  for (int picture = 0; picture < kPictures; ++picture) {
    host::SetMovieTime(movie.get(), (kDuration - 1) * picture / (kPictures - 1));
    const host::WorldScope scope(*world);
    reel.Check(host::IdleMovie(movie.get()));
    reel.Add(*world);
  }
}

}  // namespace ferrolink::cli
