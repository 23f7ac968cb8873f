// Sprite tracks played through real movies: what the world shows after each idle.
#include <gmock/gmock.h>

#include <cstdint>

#include "frame/guards.h"
#include "host/data/references.h"
#include "host/imaging/color_tables.h"
#include "host/imaging/compositor.h"
#include "host/imaging/descriptions.h"
#include "host/imaging/region.h"
#include "host/memory/memory.h"
#include "host/movies/playback.h"
#include "host/registry/registry.h"
#include "host/tweens/builder.h"
#include "tests/support/bmp_files.h"
#include "tests/support/canvas.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"
#include "tests/support/tweens.h"

namespace ferrolink::test {
namespace {

using host::BigEndian, host::BigEndian16, host::BigEndian32, host::Leaf, host::Parent;

constexpr host::Argb kBlack = host::MakeArgb(0, 0, 0);
constexpr host::Argb kRed = host::MakeArgb(255, 0, 0);
constexpr host::Argb kGreen = host::MakeArgb(0, 255, 0);
constexpr host::Argb kBlue = host::MakeArgb(0, 0, 255);
constexpr TimeValue kStep = 100;

// The colour of each pixel of a row, as letters: r, g, b, or . for black.
std::string Row(const SpriteMovie& movie, int y) {
  std::string row;
  for (int x = 0; x < movie.World().Bounds().right; ++x) {
    const host::Argb pixel = movie.At(x, y) | host::kOpaque;
    row += pixel == kRed ? 'r' : pixel == kGreen ? 'g' : pixel == kBlue ? 'b' : pixel == kBlack ? '.' : '?';
  }
  return row;
}

class SpritePlayback : public testing::Test {
 protected:
  void SetUp() override { StartHost(); }
  const host::StrictMemory strict_;
};

TEST_F(SpritePlayback, AKeyFrameDrawsItsSpritesInLayersAtTheirRegistrationPoints) {
  const StoredAtom red = SolidImage(3, 2, kRed);
  // Green's registration point (1, 1) lies at the sprite's origin.
  const StoredAtom green =
      SolidImage(2, 2, kGreen, {Leaf("imrg"_tag, 1, BigEndian32({kFixedOne, kFixedOne}))});
  // Against the key frame every property is set again after the sprites are made; against the previous
  // sample it is not, so the sprites show what they were made with.
  for (const uint32_t format : {kAgainstKeyFrame, kAgainstPrevious}) {
    SpriteMovie movie(8, 3, format);
    movie.AddKeyFrame(
        KeyFrame({SpriteAtom(1, {.matrix = Translation(1, 0), .visible = true, .layer = 2, .image = 1}),
                  SpriteAtom(2, {.matrix = Translation(3, 1), .visible = true, .layer = 1, .image = 2}),
                  SpriteAtom(3, {.matrix = Translation(6, 0), .visible = false, .image = 1}),
                  SpriteAtom(4, {.matrix = Translation(7, 0), .image = 1})},  // Hidden unless it says.
                 {red, green}),
        kStep);
    movie.PlaceSamples();
    ASSERT_EQ(movie.ShowAt(0), ResultOK);
    EXPECT_EQ(Row(movie, 0), ".rgg....") << format;
    EXPECT_EQ(Row(movie, 1), ".rgg....") << format;
    EXPECT_EQ(Row(movie, 2), "........") << format;
  }
}

TEST_F(SpritePlayback, TheMostNegativeRegistrationPointMovesItsImageAsFarAsAMatrixCan) {
  // The image's point (-32768, -32768) at the origin would put it 32768 pixels on, which 16.16 cannot
  // hold; it goes as far as it can, 1/65536 short, and the sprite's own matrix brings it back into sight.
  SpriteMovie movie(6, 4);
  const StoredAtom far = SolidImage(2, 2, kRed, {Leaf("imrg"_tag, 1, BigEndian32({INT32_MIN, INT32_MIN}))});
  movie.AddKeyFrame(
      KeyFrame({SpriteAtom(1, {.matrix = Translation(-32766, -32767), .visible = true, .image = 1})}, {far}),
      kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  EXPECT_EQ(Row(movie, 0), "......");
  EXPECT_EQ(Row(movie, 1), "..rr..");
  EXPECT_EQ(Row(movie, 2), "..rr..");
  EXPECT_EQ(Row(movie, 3), "......");
}

// Sprite 1 moves and sprite 2 hides; a second key frame starts over with the same IDs elsewhere.
struct Script {
  uint32_t format;
  std::vector<std::pair<bool, Bytes>> samples;  // Key frame or not, and the sample.
};

Bytes Scene(int x1, int x2) {
  return KeyFrame({SpriteAtom(1, {.matrix = Translation(x1, 0), .visible = true, .image = 1}),
                   SpriteAtom(2, {.matrix = Translation(x2, 1), .visible = true, .image = 2})},
                  {SolidImage(1, 1, kRed), SolidImage(1, 1, kGreen)});
}

Bytes Changes(std::vector<StoredAtom> sprites) { return host::StoredContainer(sprites); }

Script Against(uint32_t format) {
  const StoredAtom to4 = SpriteAtom(1, {.matrix = Translation(4, 0)});
  const StoredAtom to6 = SpriteAtom(1, {.matrix = Translation(6, 0)});
  const StoredAtom hide2 = SpriteAtom(2, {.visible = false});
  if (format != kAgainstPrevious) {  // A track that states no format plays against its key frames.
    return {format,
            {{true, Scene(0, 0)},
             {false, Changes({to4})},
             {false, Changes({to6, hide2})},
             {false, Changes({to6})},
             {true, Scene(2, 7)},
             {false, Changes({hide2})}}};
  }
  return {format,
          {{true, Scene(0, 0)},
           {false, Changes({to4})},
           {false, Changes({to6, hide2})},
           {false, Changes({SpriteAtom(2, {.visible = true})})},
           {true, Scene(2, 7)},
           {false, Changes({hide2})}}};
}

// What every sample shows, in both formats.
const std::vector<std::array<std::string, 2>> kShown = {{"r.......", "g......."}, {"....r...", "g......."},
                                                        {"......r.", "........"}, {"......r.", "g......."},
                                                        {"..r.....", ".......g"}, {"..r.....", "........"}};

void Load(SpriteMovie& movie, const Script& script) {
  for (const auto& [key, sample] : script.samples) {
    if (key) {
      movie.AddKeyFrame(sample, kStep);
    } else {
      movie.AddOverride(sample, kStep);
    }
  }
  movie.PlaceSamples();
}

class SpriteFormats : public SpritePlayback, public testing::WithParamInterface<uint32_t> {};

TEST_P(SpriteFormats, SeekingShowsWhatPlayingUpToTheTimeShows) {
  const Script script = Against(GetParam());
  SpriteMovie played(8, 2, script.format);
  Load(played, script);
  for (size_t i = 0; i < kShown.size(); ++i) {
    ASSERT_EQ(played.ShowAt(static_cast<TimeValue>(i) * kStep + 50), ResultOK);
    EXPECT_EQ(Row(played, 0), kShown[i][0]) << "sample " << i + 1;
    EXPECT_EQ(Row(played, 1), kShown[i][1]) << "sample " << i + 1;
  }
  // Forward across a key frame, backward within one and across one, and back to the start.
  for (const size_t target : {5, 2, 3, 1, 5, 0, 2}) {
    SpriteMovie sought(8, 2, script.format);
    Load(sought, script);
    ASSERT_EQ(sought.ShowAt(50), ResultOK);
    ASSERT_EQ(played.ShowAt(static_cast<TimeValue>(target) * kStep + 10), ResultOK);
    ASSERT_EQ(sought.ShowAt(static_cast<TimeValue>(target) * kStep + 10), ResultOK);
    EXPECT_EQ(Row(played, 0), kShown[target][0]) << "sample " << target + 1;
    EXPECT_EQ(Row(played, 1), kShown[target][1]) << "sample " << target + 1;
    EXPECT_EQ(sought.Picture(), played.Picture()) << "sample " << target + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(EachFormat, SpriteFormats,
                         testing::Values(kAgainstKeyFrame, kAgainstPrevious, kUnstatedFormat));

// A property that an override sample leaves out of a sprite that it names is the key frame's against the key
// frame, unchanged against the previous sample, and a format of neither kind applies no override sample.
TEST_F(SpritePlayback, WhatAnOverrideSampleLeavesOutDependsOnTheFormat) {
  const struct {
    uint32_t format;
    std::string moved, then;
  } cases[] = {
      {kAgainstKeyFrame, "....r...", ".r......"},
      {kAgainstPrevious, "....r...", "....r..."},
      {3, ".r......", ".r......"},
  };
  for (const auto& [format, moved, then] : cases) {
    SpriteMovie movie(8, 2, format);
    movie.AddKeyFrame(Scene(1, 3), kStep);
    movie.AddOverride(Changes({SpriteAtom(1, {.matrix = Translation(4, 0)})}), kStep);
    movie.AddOverride(Changes({SpriteAtom(1, {.visible = true})}), kStep);
    movie.PlaceSamples();
    ASSERT_EQ(movie.ShowAt(150), ResultOK);
    EXPECT_EQ(Row(movie, 0), moved) << "format " << format;
    ASSERT_EQ(movie.ShowAt(250), ResultOK);
    EXPECT_EQ(Row(movie, 0), then) << "format " << format;
  }
}

// A sample's sprites are found by ID, the first atom of an ID counting, in whatever order they are stored.
TEST_F(SpritePlayback, ASpriteNamedTwiceInASampleTakesTheFirstOfItsAtoms) {
  SpriteMovie movie(20, 1);
  std::vector<StoredAtom> sprites, changes;
  constexpr uint32_t kIds[] = {17, 3, 12, 1, 9, 15, 6, 11, 2, 8};
  for (int i = 0; i < 10; ++i) {
    sprites.push_back(SpriteAtom(kIds[i], {.matrix = Translation(2 * i, 0), .visible = true, .image = 1}));
  }
  // Each sprite named twice but 17, the second time to x 19, after the others have all been named once.
  for (int i = 9; i >= 1; --i) changes.push_back(SpriteAtom(kIds[i], {.matrix = Translation(2 * i + 1, 0)}));
  for (int i = 1; i < 10; ++i) changes.push_back(SpriteAtom(kIds[i], {.matrix = Translation(19, 0)}));
  movie.AddKeyFrame(KeyFrame(sprites, {SolidImage(1, 1, kRed)}), kStep);
  movie.AddOverride(Changes(changes), kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  EXPECT_EQ(Row(movie, 0), "r.r.r.r.r.r.r.r.r.r.");
  ASSERT_EQ(movie.ShowAt(150), ResultOK);
  EXPECT_EQ(Row(movie, 0), "r..r.r.r.r.r.r.r.r.r");
}

// A property atom too short for its value counts as none, and a variable that no call can name is passed
// over: the rest of the sample still plays.
TEST_F(SpritePlayback, ShortPropertiesAndVariablesWithoutAnIdLeaveTheRestOfASamplePlaying) {
  SpriteMovie movie(4, 1);
  const StoredAtom variables =
      Parent("vars"_tag, 1,
             {Leaf("strv"_tag, 0, {'x', 0}), Leaf("strv"_tag, 4, {'o', 'k', 0}),
              Leaf("flov"_tag, 0, BigEndian32({0x40000000})), Leaf("flov"_tag, 3, {1, 2})});
  movie.AddKeyFrame(
      host::StoredContainer(
          {SpriteAtom(1,
                      {.matrix = Translation(1, 0), .visible = true, .image = 1, .more = {Leaf(5, 1, {1})}}),
           SpriteAtom(2, {.visible = true, .image = 1, .more = {Leaf(1, 1, Bytes(8, 0))}}),
           Parent("dflt"_tag, 1, {Parent("imct"_tag, 1, {SolidImage(1, 1, kRed)}), variables})}),
      kStep);
  movie.AddOverride(Changes({SpriteAtom(1, {.matrix = Translation(3, 0), .more = {Leaf(4, 1, {0})}})}),
                    kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  EXPECT_EQ(Row(movie, 0), "rr..");  // Sprite 2 at the identity.
  ASSERT_EQ(movie.ShowAt(150), ResultOK);
  EXPECT_EQ(Row(movie, 0), "r..r");  // Sprite 1 moved, and is still visible.
  Handle text = nullptr;
  ASSERT_EQ(host::Call(movie.Handler(), SpriteTrackCalls::kGetStringVariable, 4u, &text), ResultOK);
  const host::UniqueBlock<> owned(text);
  EXPECT_EQ(host::BytesOf(text).size(), 3u);
  float number = 0;
  EXPECT_EQ(host::Call(movie.Handler(), SpriteTrackCalls::kGetVariable, 3u, &number), ErrAtomNotFound);
}

// Images of one group share the sprite's description while they are of one kind: codec, size and depth.
TEST_F(SpritePlayback, AnImageOfTheGroupTakesTheDescriptionOnlyWhenItIsOfTheSameKind) {
  SpriteMovie movie(4, 1);
  const StoredAtom group = Leaf("imgr"_tag, 1, BigEndian32({5}));
  movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.matrix = Translation(1, 0), .visible = true, .image = 1})},
                             {SolidImage(1, 1, kRed, {group}), SolidImage(2, 1, kGreen, {group}),
                              SolidImage(2, 1, kBlue, {group})}),
                    kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  EXPECT_EQ(Row(movie, 0), ".r..");
  const auto show = [&](uint16_t image) {
    EXPECT_EQ(host::Call(movie.Handler(), SpriteTrackCalls::kSetProperty, 1u, 100u, Slot{image}), ResultOK);
    EXPECT_EQ(movie.ShowAt(image), ResultOK);
    ImageDescHandle description = nullptr;
    EXPECT_EQ(
        host::Call(movie.Handler(), SpriteTrackCalls::kGetProperty, 1u, 2u, static_cast<void*>(&description)),
        ResultOK);
    return description;
  };
  const ImageDescHandle green = show(2);
  EXPECT_EQ(Row(movie, 0), ".gg.");
  EXPECT_EQ(show(3), green);
  EXPECT_EQ(Row(movie, 0), ".bb.");
}

TEST_F(SpritePlayback, AnIdleThatOnlyChecksOrLoadsDrawsNothing) {
  SpriteMovie movie(4, 1);
  movie.AddKeyFrame(Scene(1, 3), kStep);
  movie.AddOverride(Changes({SpriteAtom(1, {.matrix = Translation(2, 0)})}), kStep);
  movie.PlaceSamples();
  const auto idle = [&](TimeValue time, uint32_t flags, const TimeStampRecord* stamp = nullptr) {
    uint32_t results = 0;
    const host::WorldScope scope(movie.World());
    EXPECT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kIdle, time, flags, &results, stamp), ResultOK);
    return results;
  };
  EXPECT_EQ(idle(0, kIdleCheckOnly), uint32_t{kIdleNeedsDrawing});
  EXPECT_EQ(Row(movie, 0), "....");
  EXPECT_EQ(idle(150, kIdleLoadOnly), 0u);
  EXPECT_EQ(Row(movie, 0), "....");
  EXPECT_EQ(idle(150, kIdleDraw), uint32_t{kIdleChanged});
  EXPECT_EQ(Row(movie, 0), "..r.");
  EXPECT_EQ(idle(150, kIdleCheckOnly), 0u);  // Nothing has changed since.
  // At the end of a stamp the time is the stamp's less one: the sample that ends at the stamp.
  for (const auto& [stamp, sample] : {std::pair{100, 1}, {101, 2}, {200, 2}}) {
    const TimeStampRecord at = {.value = stamp, .scale = 600};
    idle(0, kIdleAtEnd | kIdleLoadOnly, &at);
    int32_t shown = 0;
    ASSERT_EQ(host::Call(movie.Handler(), SpriteTrackCalls::kShownSampleNumber, &shown), ResultOK);
    EXPECT_EQ(shown, sample) << "at " << stamp;
  }
}

TEST_F(SpritePlayback, InterestingTimesAreTheSamplesInTheDirectionAsked) {
  SpriteMovie movie(4, 1);
  movie.AddKeyFrame(Scene(1, 3), kStep);
  movie.AddOverride(Changes({}), kStep);
  movie.AddKeyFrame(Scene(2, 3), kStep);
  movie.PlaceSamples();
  const struct {
    int16_t flags;
    TimeValue time;
    Fixed16 rate;
    TimeValue next;
  } kCases[] = {{kNotableSample, 0, kFixedOne, 100},
                {kNotableSample, 100, kFixedOne, 200},
                {kNotableSample | kNotableTimeItself, 100, kFixedOne, 100},
                {kNotableSample, 150, -kFixedOne, 100},
                {kNotableSample, 100, -kFixedOne, 0},
                {kNotableSyncSample, 50, kFixedOne, 200},
                {kNotableSample, 250, kFixedOne, kNoTime}};
  for (const auto& [flags, time, rate, expected] : kCases) {
    TimeValue next = 12345;
    ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kNextInterestingTime, flags, time, &next, rate),
              ResultOK);
    EXPECT_EQ(next, expected) << time << " at rate " << rate << " with flags " << flags;
  }
}

// An input map whose input 1 sends the frames that take the place of image 1.
ResultCode TakeVideoForImageOne(const SpriteMovie& movie) {
  const Bytes map = host::StoredContainer({Parent(
      kInputAtom, 1, {Leaf(kInputTypeAtom, 1, BigEndian32({"vide"_tag})), Leaf(100, 1, BigEndian32({1}))})});
  return host::SetMediaInputMap(host::TrackMedia(movie.SpriteTrack()), map);
}

// One red sprite at x 1 that shows image 1, whose frames input 1 sends, for `duration`.
ResultCode ShowOneSpriteOfVideo(SpriteMovie& movie, TimeValue duration) {
  movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.matrix = Translation(1, 0), .visible = true, .image = 1})},
                             {SolidImage(1, 1, kRed)}),
                    duration);
  movie.PlaceSamples();
  return TakeVideoForImageOne(movie);
}

// An uncompressed 32-bit video frame whose pixels are blue where x + y is even and green where it is odd.
host::UniqueWorld CheckeredFrame(int width, int height) {
  host::UniqueWorld frame = host::World::Make(kFormatBGRA, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto top = static_cast<int16_t>(y), left = static_cast<int16_t>(x);
      host::Fill(frame->View(), {top, left, static_cast<int16_t>(top + 1), static_cast<int16_t>(left + 1)},
                 (x + y) % 2 ? kGreen : kBlue);
    }
  }
  return frame;
}

// The first `bytes` of the frame, or all of it, as input 1's value.
ResultCode SendFrame(const SpriteMovie& movie, const host::World& frame, uint32_t seed,
                     size_t bytes = SIZE_MAX, const CompletionProcRecord* completion = nullptr) {
  const host::UniqueDescription description = host::DescribePixels(frame.View());
  const auto size = static_cast<uint32_t>(std::min(bytes, frame.Bytes().size()));
  return host::Call(movie.Handler(), MediaHandlerCalls::kSetInputValue, 1u, seed, description.get(),
                    static_cast<const void*>(frame.Bytes().data()), size, completion, Slot{0}, Slot{0});
}

TEST_F(SpritePlayback, VideoFramesTakeThePlaceOfAnImageUntilTheyAreWithdrawn) {
  SpriteMovie movie(4, 1);
  ASSERT_EQ(ShowOneSpriteOfVideo(movie, kStep), ResultOK);
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  EXPECT_EQ(Row(movie, 0), ".r..");

  // Frames of two blue or green pixels, uncompressed.
  const host::UniqueWorld frame = host::World::Make(kFormatBGRA, 2, 1);
  const auto send = [&](host::Argb color, uint32_t seed) {
    host::Fill(frame->View(), frame->Bounds(), color);
    return SendFrame(movie, *frame, seed);
  };
  ASSERT_EQ(send(kBlue, 1), ResultOK);
  ASSERT_EQ(movie.ShowAt(1), ResultOK);
  EXPECT_EQ(Row(movie, 0), ".bb.");
  ASSERT_EQ(send(kGreen, 1), ResultOK);
  ASSERT_EQ(movie.ShowAt(2), ResultOK);
  EXPECT_EQ(Row(movie, 0), ".gg.");
  // A sprite added now shows the image's own picture, not its video.
  NewSpriteRecord added = {.id = 2, .image = 1, .matrix = Translation(3, 0), .visible = 1};
  ASSERT_EQ(host::Call(movie.Handler(), SpriteTrackCalls::kAddNewSprite, &added), ResultOK);
  ASSERT_EQ(movie.ShowAt(2), ResultOK);
  EXPECT_EQ(Row(movie, 0), ".ggr");
  ASSERT_EQ(host::Call(movie.Handler(), SpriteTrackCalls::kRemoveSprite, 2u), ResultOK);
  ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kSetInputValue, 1u, 1u, ImageDescHandle{nullptr},
                       static_cast<const void*>(nullptr), 0u,
                       static_cast<const CompletionProcRecord*>(nullptr), Slot{0}, Slot{0}),
            ResultOK);
  ASSERT_EQ(movie.ShowAt(3), ResultOK);
  EXPECT_EQ(Row(movie, 0), ".r..");
}

// A video frame is as large as its own description says, whatever the size of the image that the sprite
// showed before it: a 1 x 1 Animation frame is 14 bytes, a 200 x 200 one 2407. So it is for the sprite that
// the frame switches, and for the one that a new key frame makes while the video goes on.
TEST_F(SpritePlayback, AVideoFrameOfAnySizeShowsWhateverTheSpriteShowedBefore) {
  const struct {
    int own, width, height;
  } kCases[] = {{1, 4, 2}, {1, 5, 1}, {1, 8, 8}, {1, 100, 100}, {1, 2, 1}, {1, 1, 3}, {200, 3, 3}};
  constexpr int kWorldWidth = 10, kWorldHeight = 9;
  for (const auto& [own, width, height] : kCases) {
    SCOPED_TRACE(testing::Message() << width << " x " << height << " after " << own << " x " << own);
    SpriteMovie movie(kWorldWidth, kWorldHeight);
    const Bytes key = KeyFrame({SpriteAtom(1, {.matrix = Translation(1, 0), .visible = true, .image = 1})},
                               {SolidImage(own, own, kRed)});
    movie.AddKeyFrame(key, 2 * kStep);
    movie.AddKeyFrame(key, 2 * kStep);
    movie.PlaceSamples();
    ASSERT_EQ(TakeVideoForImageOne(movie), ResultOK);
    ASSERT_EQ(movie.ShowAt(0), ResultOK);
    ASSERT_EQ(movie.At(1, 0) | host::kOpaque, kRed);
    ASSERT_EQ(SendFrame(movie, *CheckeredFrame(width, height), 1), ResultOK);
    // Every idle, not only the one after the frame, and then the second key frame's sprite.
    for (const TimeValue time : {kStep, kStep + 1, 2 * kStep, 3 * kStep}) {
      EXPECT_EQ(movie.ShowAt(time), ResultOK) << time;
      for (int y = 0; y < kWorldHeight; ++y) {
        std::string expected;
        for (int x = 0; x < kWorldWidth; ++x) {
          const bool inside = x >= 1 && x < 1 + width && y < height;
          expected += !inside ? '.' : (x - 1 + y) % 2 ? 'g' : 'b';
        }
        EXPECT_EQ(Row(movie, y), expected) << "row " << y << " at " << time;
      }
    }
  }
}

// What a frame's completion was told, in order.
ResultCode NoteCompletion(ResultCode result, uint16_t flags, Slot reference) {
  reinterpret_cast<std::vector<std::pair<ResultCode, uint16_t>>*>(reference)->emplace_back(result, flags);
  return ResultOK;
}

// A frame that the decompression refuses leaves a world that has shown no frame unused: the sprite goes on
// showing its own image. A world that has shown one keeps it. Either way the refusal is answered, once.
TEST_F(SpritePlayback, ARefusedFrameLeavesTheSpriteWhatItShowed) {
  SpriteMovie movie(5, 1);
  ASSERT_EQ(ShowOneSpriteOfVideo(movie, 20 * kStep), ResultOK);
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  ASSERT_EQ(Row(movie, 0), ".r...");

  std::vector<std::pair<ResultCode, uint16_t>> told;
  const CompletionProcRecord completion = {NoteCompletion, ToSlot(&told)};
  const host::UniqueWorld two = CheckeredFrame(2, 1), three = CheckeredFrame(3, 1);
  const host::UniqueWorld red = host::World::Make(kFormatBGRA, 2, 1);
  host::Fill(red->View(), red->Bounds(), kRed);
  const struct {
    const char* what;
    const host::World& frame;
    uint32_t seed;
    size_t bytes;
    ResultCode result;
    const char* shown;
  } kSteps[] = {
      {"half of a first frame", *two, 1, 4, ErrBadCompressedData, ".r..."},
      {"the whole of it", *two, 1, 8, ResultOK, ".bg.."},
      {"half of a red one", *red, 1, 4, ErrBadCompressedData, ".bg.."},
      {"the whole of it", *red, 1, 8, ResultOK, ".rr.."},
      {"a frame of a new size cut short", *three, 2, 11, ErrBadCompressedData, ".r..."},
      {"the whole of it", *three, 2, 12, ResultOK, ".bgb."},
  };
  TimeValue time = 0;
  for (const auto& [what, frame, seed, bytes, result, shown] : kSteps) {
    told.clear();
    EXPECT_EQ(SendFrame(movie, frame, seed, bytes, &completion), result) << what;
    EXPECT_EQ(told, (std::vector<std::pair<ResultCode, uint16_t>>{{result, kCompletedAll}})) << what;
    for (int idle = 0; idle < 2; ++idle) {
      ASSERT_EQ(movie.ShowAt(time += kStep), ResultOK) << what;
      EXPECT_EQ(Row(movie, 0), shown) << what;
    }
  }
}

// A new description seed makes a new world for the frames, as large as their own description: each frame
// shows whole, and nothing of the world before it is left to show.
TEST_F(SpritePlayback, EachNewSeedShowsItsFrameAtItsOwnSize) {
  SpriteMovie movie(6, 2);
  ASSERT_EQ(ShowOneSpriteOfVideo(movie, 20 * kStep), ResultOK);
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  const struct {
    int width, height;
    uint32_t seed;
    const char* rows[2];
  } kFrames[] = {{2, 1, 1, {".bg...", "......"}},
                 {4, 2, 2, {".bgbg.", ".gbgb."}},
                 {1, 1, 3, {".b....", "......"}},
                 {3, 1, 1, {".bgb..", "......"}}};
  TimeValue time = 0;
  for (const auto& [width, height, seed, rows] : kFrames) {
    SCOPED_TRACE(testing::Message() << width << " x " << height << " with seed " << seed);
    ASSERT_EQ(SendFrame(movie, *CheckeredFrame(width, height), seed), ResultOK);
    for (int idle = 0; idle < 2; ++idle) {
      ASSERT_EQ(movie.ShowAt(time += kStep), ResultOK);
      EXPECT_EQ(Row(movie, 0), rows[0]);
      EXPECT_EQ(Row(movie, 1), rows[1]);
    }
  }
}

// Whichever allocation fails, a video input leaves nothing behind, and no sprite shows pixels that are gone.
TEST_F(SpritePlayback, AVideoInputShortOfMemoryLeavesNothingBehind) {
  const Bytes key = KeyFrame({SpriteAtom(1, {.matrix = Translation(1, 0), .visible = true, .image = 1}),
                              SpriteAtom(2, {.matrix = Translation(5, 0), .visible = true, .image = 1})},
                             {SolidImage(1, 1, kRed)});
  const host::UniqueWorld two = CheckeredFrame(2, 1), three = CheckeredFrame(3, 1);
  EXPECT_EQ(CheckMemoryDiscipline([&] {
              SpriteMovie movie(9, 1);
              movie.AddKeyFrame(key, 10 * kStep);
              movie.PlaceSamples();
              if (const ResultCode error = movie.ShowAt(0)) return error;  // Whether the track was made.
              if (const ResultCode error = TakeVideoForImageOne(movie)) return error;
              const struct {
                const host::World& frame;
                uint32_t seed;
                size_t bytes;
                ResultCode result;
                const char* shown;
              } kSteps[] = {{*two, 1, 8, ResultOK, ".bg..bg.."},
                            {*three, 2, 11, ErrBadCompressedData, ".r...r..."},
                            {*three, 2, 12, ResultOK, ".bgb.bgb."}};
              TimeValue time = 0;
              for (const auto& [frame, seed, bytes, result, shown] : kSteps) {
                if (const ResultCode error = movie.ShowAt(time += kStep)) return error;
                const ResultCode sent = SendFrame(movie, frame, seed, bytes);
                if (sent != result) return sent ? sent : ErrBadParameter;
                if (const ResultCode error = movie.ShowAt(time += kStep)) return error;
                if (Row(movie, 0) != shown) return ErrBadParameter;
              }
              return ResultOK;
            }),
            "");
}

// The host's generic media handler, noting the further words of the input values that reach it.
struct {
  ComponentEntry entry = nullptr;
  int inputs = 0;
  Slot words[2] = {};
} generic;

Slot NoteInputWords(ComponentCallBlock* call, void* storage) {
  if (call->selector == MediaHandlerCalls::kSetInputValue) {
    ++generic.inputs;
    generic.words[0] = call->Parameter(6);
    generic.words[1] = call->Parameter(7);
  }
  return generic.entry(call, storage);
}

TEST_F(SpritePlayback, AnInputOfATypeThatSpritesDoNotTakeGoesToTheDelegateAsItCame) {
  generic = {};
  const Interposed noting("mhlr"_tag, "gnrc"_tag, NoteInputWords, generic.entry);

  SpriteMovie movie(4, 1);
  movie.AddKeyFrame(Scene(1, 3), kStep);
  movie.PlaceSamples();
  const Bytes map =
      host::StoredContainer({Parent(kInputAtom, 1, {Leaf(kInputTypeAtom, 1, BigEndian32({"xtra"_tag}))})});
  ASSERT_EQ(host::SetMediaInputMap(host::TrackMedia(movie.SpriteTrack()), map), ResultOK);
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  const uint32_t value = 7;
  ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kSetInputValue, 1u, 0u, ImageDescHandle{nullptr},
                       static_cast<const void*>(&value), 4u,
                       static_cast<const CompletionProcRecord*>(nullptr), Slot{0x1234}, Slot{0x5678}),
            ResultOK);
  EXPECT_EQ(generic.inputs, 1);
  EXPECT_EQ(generic.words[0], Slot{0x1234});
  EXPECT_EQ(generic.words[1], Slot{0x5678});
}

// The host's wired-action component, noting the code of every action event that reaches it, and whether the
// init event names the movie, the track and the key frame's world atom.
struct {
  ComponentEntry entry = nullptr;
  std::vector<FourCharTag> codes;
  ActionEventRecord init;
  bool init_names_world;
} actions;

Slot NoteActionEvents(ComponentCallBlock* call, void* storage) {
  if (call->selector == GenericComponentCalls::kSendActionEvent) {
    if (const auto* event = reinterpret_cast<const ActionEventRecord*>(call->Parameter(2))) {
      actions.codes.push_back(event->code);
      if (event->code == "init"_tag) {
        actions.init = *event;
        actions.init_names_world = event->container && event->atom != kNoAtom &&
                                   FindAtom(event->container, {{"Wrld"_tag}}) == event->atom;
      }
    }
  }
  return actions.entry(call, storage);
}

// A key frame with frame actions and a wired world, idled by hand: what each idle reports and sends.
TEST_F(SpritePlayback, IdlesSendTheWiredIdleAndReportQueuedEventsUnlessTheirFlagsSayNot) {
  actions = {};
  const Interposed noting("wire"_tag, "coco"_tag, NoteActionEvents, actions.entry);
  std::optional<SpriteMovie> movie(std::in_place, 4, 1);
  movie->AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kRed)},
                              {Leaf("Wrld"_tag, 1, {}), Parent("fram"_tag, 1, {Leaf("actn"_tag, 1)})}),
                     kStep);
  movie->PlaceSamples();
  const struct {
    TimeValue time;
    uint32_t flags;
    uint32_t out;
    std::vector<FourCharTag> sent;
  } kIdles[] = {
      {0, kIdleLoadOnly | kIdleNoEvents, 0, {"init"_tag}},  // The frame event is queued, not reported.
      {0, kIdleLoadOnly, kIdleEventsQueued, {}},
      {0, kIdleCheckOnly, kIdleNeedsDrawing, {}},
      {0, kIdleDraw | kIdleNoEvents, kIdleChanged, {"idle"_tag}},
      {0, kIdleDraw, kIdleChanged | kIdleEventsQueued, {"idle"_tag}},
      {kNoTime, 0, kIdleEventsQueued, {"idle"_tag}},  // Outside the media.
  };
  for (const auto& [time, flags, out, sent] : kIdles) {
    actions.codes.clear();
    uint32_t results = 0;
    const host::WorldScope scope(movie->World());
    ASSERT_EQ(host::Call(movie->Handler(), MediaHandlerCalls::kIdle, time, flags, &results,
                         static_cast<const TimeStampRecord*>(nullptr)),
              ResultOK);
    EXPECT_EQ(results, out) << time << " with flags " << flags;
    EXPECT_EQ(actions.codes, sent) << time << " with flags " << flags;
  }
  EXPECT_EQ(actions.init.movie, movie->Get());
  EXPECT_EQ(actions.init.track, movie->SpriteTrack());
  EXPECT_TRUE(actions.init_names_world);
  actions.codes.clear();
  movie.reset();
  EXPECT_EQ(actions.codes, std::vector{"clos"_tag});
}

// Sprites that scale to the world are drawn through the track's matrix into a layer whose bounds that
// matrix moves, here by 1 and twice as wide: x 1 to 9, of which the port shows 1 to 3. The layer's own
// matrix moves by the layer's origin, so the sprite at x 0 covers 2 and 3. A hidden track shows only the
// layer's background colour.
TEST_F(SpritePlayback, SpritesScaledToTheWorldTakeTheTrackMatrixAndAHiddenTrackShowsNone) {
  Matrix3x3 matrix = Translation(1, 0);
  matrix.a = 2 * kFixedOne;
  const StoredAtom blue = Leaf(101, 1, BigEndian16({0, 0, 0xFFFF}));
  const StoredAtom scaled = Leaf(104, 1, {1});
  for (const auto& [visible, shown] : {std::pair{1, ".brr"}, {0, ".bbb"}}) {
    const StoredAtom shows = Leaf(106, 1, {static_cast<uint8_t>(visible)});
    SpriteMovie movie(4, 1, kAgainstKeyFrame, {blue, scaled, shows});
    movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kRed)}),
                      kStep);
    movie.PlaceSamples();
    ASSERT_EQ(host::SetTrackMatrix(movie.SpriteTrack(), matrix), ResultOK);
    ASSERT_EQ(movie.ShowAt(0), ResultOK);
    EXPECT_EQ(Row(movie, 0), shown) << "visible " << visible;
  }
  // A probe's point is moved by the layer's origin, 1 here, before the engine looks: the sprite at 2 and 3 is
  // found at 1 and 2.
  SpriteMovie movie(4, 1, kAgainstKeyFrame, {scaled});
  movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kRed)}),
                    kStep);
  movie.PlaceSamples();
  ASSERT_EQ(host::SetTrackMatrix(movie.SpriteTrack(), matrix), ResultOK);
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  std::vector<uint32_t> found;
  std::vector<bool> hits;
  for (int16_t x = 0; x < 4; ++x) {
    uint32_t id = 9;
    bool hit = true;
    EXPECT_EQ(host::Call(movie.Handler(), SpriteTrackCalls::kProbeSprites, 0u, Point16{0, x}, &id), ResultOK);
    EXPECT_EQ(host::Call(movie.Handler(), SpriteTrackCalls::kProbeSprite, 1u, 0u, Point16{0, x}, &hit),
              ResultOK);
    found.push_back(id);
    hits.push_back(hit);
  }
  EXPECT_EQ(found, (std::vector<uint32_t>{0, 1, 1, 0}));
  EXPECT_EQ(hits, (std::vector<bool>{false, true, true, false}));
}

// The transparent mode leaves out the pixels of the track's colour, dithered or not: the layer's blue
// background lets the port's black through, whatever the port's own background colour (white here).
TEST_F(SpritePlayback, TheTransparentModeLeavesOutTheTracksColour) {
  const StoredAtom blue = Leaf(101, 1, BigEndian16({0, 0, 0xFFFF}));
  const ColorRGB16 track_blue = {0, 0, 0xFFFF};
  for (const TransferMode mode : {kModeTransparent, kModeTransparent | kModeDitherFlag}) {
    SpriteMovie movie(3, 1, kAgainstKeyFrame, {blue});
    movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kRed)}),
                      kStep);
    movie.PlaceSamples();
    ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kAssignDrawMode, mode, &track_blue), ResultOK);
    ASSERT_EQ(movie.ShowAt(0), ResultOK);
    EXPECT_EQ(Row(movie, 0), "r..") << mode;
    EXPECT_EQ(movie.World().Port()->background_color, ColorRGB16::FromBytes(0xFF, 0xFF, 0xFF)) << mode;
  }
}

// Every other mode draws with the track's colour as the port's operation colour, here a blend, whose weight
// for each channel is that channel of the colour; the port has its own colour back afterwards.
TEST_F(SpritePlayback, TheOtherModesDrawWithTheTracksOperationColour) {
  SpriteMovie movie(3, 1);
  movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kRed)}),
                    kStep);
  movie.PlaceSamples();
  const ColorRGB16 weights = {0x9999, 0x3333, 0xCCCC}, own = {0x1111, 0x2222, 0x4444};
  ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kAssignDrawMode, kModeBlend, &weights), ResultOK);
  // A mode given again without a colour keeps the colour.
  ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kAssignDrawMode, kModeBlend, nullptr), ResultOK);
  ColorRGB16& port_color = **movie.World().Port()->operation_color;
  port_color = own;
  host::Fill(movie.World().View(), movie.World().Bounds(), host::MakeArgb(0, 255, 255));
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  // Red over cyan and black over cyan: each channel is (over * w + under * (255 - w)) / 255.
  EXPECT_EQ(movie.Picture(), (std::vector<uint8_t>{0x99, 0xCC, 0x33, 0, 0xCC, 0x33, 0, 0xCC, 0x33}));
  EXPECT_EQ(port_color, own);
}

// The track lends its colour to a colour port only: a port without the colour flag keeps its own, and the
// modes draw with them. On a blue layer, the blend weighs by the port's colour (0x11, 0x22, 0x44) or the
// track's blue, and the transparent mode leaves out the port's white background, which the layer does not
// hold, or the track's blue. Either way the port has its own colours after.
TEST_F(SpritePlayback, OnlyAColourPortTakesTheTracksColour) {
  const ColorRGB16 track_blue = {0, 0, 0xFFFF}, own = {0x1111, 0x2222, 0x4444};
  const struct {
    TransferMode mode;
    bool color_port;
    std::vector<uint8_t> picture;  // Red and blue over cyan.
  } cases[] = {
      {kModeBlend, false, {0x11, 0xDD, 0xBB, 0, 0xDD, 0xFF, 0, 0xDD, 0xFF}},
      {kModeBlend, true, {0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF}},
      {kModeTransparent, false, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF}},
      {kModeTransparent, true, {0xFF, 0, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF}},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << one.mode << (one.color_port ? ", colour port" : ""));
    SpriteMovie movie(3, 1, kAgainstKeyFrame, {Leaf(101, 1, BigEndian16({0, 0, 0xFFFF}))});
    movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kRed)}),
                      kStep);
    movie.PlaceSamples();
    ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kAssignDrawMode, one.mode, &track_blue),
              ResultOK);
    GraphicsPortRecord& port = *movie.World().Port();
    if (!one.color_port) port.version &= ~GraphicsPortRecord::kColorPortFlag;
    ASSERT_EQ((port.version & GraphicsPortRecord::kColorPortFlag) != 0, one.color_port);
    **port.operation_color = own;
    const ColorRGB16 background = port.background_color;
    host::Fill(movie.World().View(), movie.World().Bounds(), host::MakeArgb(0, 255, 255));
    ASSERT_EQ(movie.ShowAt(0), ResultOK);
    EXPECT_EQ(movie.Picture(), one.picture);
    EXPECT_EQ(**port.operation_color, own);
    EXPECT_EQ(port.background_color, background);
  }
}

// A compressed sample: its unpacked size and then the packed bytes.
Bytes Packed(const Bytes& container) {
  return Bytes(ByteWriter().Big32(static_cast<uint32_t>(container.size())).Add(test::StoredZlib(container)));
}

TEST_F(SpritePlayback, CompressedSamplesPlayAndAMissingDecompressorShowsNothing) {
  SpriteMovie movie(4, 1);
  movie.AddKeyFrame(Packed(Scene(1, 3)), kStep, "zlib"_tag);
  movie.AddOverride(Packed(Changes({SpriteAtom(1, {.matrix = Translation(2, 0)})})), kStep, "zlib"_tag);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  EXPECT_EQ(Row(movie, 0), ".r..");
  ASSERT_EQ(movie.ShowAt(150), ResultOK);
  EXPECT_EQ(Row(movie, 0), "..r.");

  // A description too short to hold the compression field names none, whatever lies beyond it.
  SpriteMovie plain(4, 1);
  const AtomSampleDescRecord short_description = {
      .size = 23, .format = kSpriteMediaType, .compression = "zlib"_tag};
  ASSERT_EQ(host::AddHeldSample(
                host::TrackMedia(plain.SpriteTrack()), Scene(1, 3), kStep,
                {reinterpret_cast<const uint8_t*>(&short_description), sizeof short_description}, 0),
            ResultOK);
  plain.PlaceSamples();
  ASSERT_EQ(plain.ShowAt(0), ResultOK);
  EXPECT_EQ(Row(plain, 0), ".r..");

  SpriteMovie unknown(4, 1);
  unknown.AddKeyFrame(Packed(Scene(1, 3)), kStep, "none"_tag);
  unknown.PlaceSamples();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(unknown.ShowAt(0), ResultOK);
    EXPECT_EQ(Row(unknown, 0), "....");
  }
}

TEST_F(SpritePlayback, AFailedSampleIsReportedAndTheNextGoodOnePlays) {
  SpriteMovie movie(4, 1);
  movie.AddKeyFrame(Scene(1, 3), kStep);
  movie.AddOverride(Bytes{0, 0, 0, 9, 1, 2}, kStep);  // Not a container.
  movie.AddKeyFrame(Scene(2, 3), kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  uint32_t out = ~0u;  // The caller's flags are cleared.
  EXPECT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kIdle, TimeValue{150}, 0u, &out, nullptr),
            ErrMalformedAtom);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(movie.ShowAt(150), ErrMalformedAtom);
  int32_t status = 0;
  EXPECT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kReportStatus, &status), ResultOK);
  EXPECT_EQ(status, ErrMalformedAtom);
  ASSERT_EQ(movie.ShowAt(250), ResultOK);
  EXPECT_EQ(Row(movie, 0), "..r.");
  EXPECT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kReportStatus, &status), ResultOK);
  EXPECT_EQ(status, ResultOK);
}

// A sprite added through the track's calls comes back when the world is built anew, or its absence is
// answered.
TEST_F(SpritePlayback, AnAddedSpriteOutlivesANewWorldWhileMemoryRunsShort) {
  const Bytes key = KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kRed)});
  EXPECT_EQ(
      CheckMemoryDiscipline([&] {
        SpriteMovie movie(4, 1);
        movie.AddKeyFrame(key, kStep);
        movie.PlaceSamples();
        if (const ResultCode error = movie.ShowAt(0)) return error;
        NewSpriteRecord added = {.id = 5, .image = 1, .matrix = Translation(2, 0), .visible = 1};
        if (const ResultCode error = host::Call(movie.Handler(), SpriteTrackCalls::kAddNewSprite, &added)) {
          return error;
        }
        // A new port drops the world; the next idle builds it again.
        host::SetMoviePort(movie.Get(), movie.World().Port(), movie.World().Device());
        for (const TimeValue time : {10, 20}) {
          const ResultCode error = movie.ShowAt(time);
          if (error) return error;
          EXPECT_EQ(Row(movie, 0), "r.r.") << time;
        }
        return ResultOK;
      }),
      "");
}

// What a colour becomes in a world of that format and those colours.
host::Argb Through(PixelFormat format, host::Argb color, const host::Colors& colors = {}) {
  const auto world = host::World::Make(format, 1, 1, colors);
  host::Fill(world->View(), world->Bounds(), color);
  return world->View().At(0, 0) | host::kOpaque;
}

// The sprites are drawn into a layer as deep as the screen, or as the track asks, and the layer is then
// copied to the port; so a colour that the layer cannot hold shows changed in a 32-bit port.
TEST_F(SpritePlayback, TheSpriteLayerIsAsDeepAsTheScreenOrTheTrackAsks) {
  constexpr host::Argb kColor = host::MakeArgb(0x12, 0x34, 0x56);
  constexpr TransferMode kPremultipliedWhiteAlpha = 257;
  const host::Colors palette = DistinctColors(16);
  // The movie's own colours, which hold the sprite's exactly.
  host::Colors movie_colors = DistinctColors(4);
  movie_colors.push_back(ColorRGB16::FromBytes(0x12, 0x34, 0x56));
  const auto movie_table = host::NewColorTable(movie_colors);
  const struct {
    PixelFormat screen;
    uint16_t requested;
    TransferMode mode;
    host::Argb shown;
    bool movie_colors = false;
  } kCases[] = {
      {kFormatBGRA, 0, kModeCopy, kColor},
      {kFormatB555, 0, kModeCopy, Through(kFormatB555, kColor)},
      {kFormatIndexed8, 0, kModeCopy, Through(kFormatIndexed8, kColor, palette)},
      // Shallower than 8 bits, the layer has 8 and the host's own colours.
      {4, 0, kModeCopy, Through(kFormatIndexed8, kColor)},
      {kFormatB555, 32, kModeCopy, kColor},
      {kFormatIndexed8, 16, kModeCopy, Through(kFormatB555, kColor)},
      // A mode with alpha needs 32 bits whatever the screen, unless the track asks for a depth.
      {kFormatB555, 0, kPremultipliedWhiteAlpha, kColor},
      {kFormatB555, 0, kModeStraightAlpha, kColor},
      {kFormatB555, 0, kModePremulColorAlpha, kColor},
      {kFormatB555, 16, kPremultipliedWhiteAlpha, Through(kFormatB555, kColor)},
      // 8 bits asked for on a shallower screen: 8 bits with the screen's colours.
      {4, 8, kModeCopy, Through(kFormatIndexed8, kColor, palette)},
      {kFormatBGR, 0, kModeCopy, kColor},
      // 8 bits asked for on a screen that is not 8 bits deep take the movie's colours when it has them.
      {kFormatB555, 8, kModeCopy, Through(kFormatB555, kColor), true},
      {4, 8, kModeCopy, kColor, true},
      {kFormatIndexed8, 8, kModeCopy, Through(kFormatIndexed8, kColor, palette), true},
  };
  for (const auto& [screen_format, requested, mode, shown, with_movie_colors] : kCases) {
    const auto screen =
        host::World::Make(screen_format, 1, 1, host::IsIndexed(screen_format) ? palette : host::Colors{});
    std::vector<StoredAtom> properties;
    if (requested) properties.push_back(Leaf(102, 1, BigEndian16({requested})));
    SpriteMovie movie(1, 1, kAgainstKeyFrame, properties);
    movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kColor)}),
                      kStep);
    movie.PlaceSamples();
    if (with_movie_colors) host::SetMovieColorTable(movie.Get(), movie_table.get());
    ASSERT_EQ(host::SetMoviePort(movie.Get(), movie.World().Port(), screen->Device()), ResultOK);
    ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kAssignDrawMode, mode, nullptr), ResultOK);
    ASSERT_EQ(movie.ShowAt(0), ResultOK) << screen_format << " " << requested;
    EXPECT_EQ(movie.At(0, 0) | host::kOpaque, shown) << screen_format << " " << requested << " " << mode;
  }
  // Each shallow layer changes the colour in its own way.
  EXPECT_NE(Through(kFormatB555, kColor), kColor);
  EXPECT_NE(Through(kFormatIndexed8, kColor, palette), kColor);
  EXPECT_NE(Through(kFormatIndexed8, kColor), kColor);
}

// A layer that memory cannot hold at the screen's 16 bits is made again at 8, with the host's colours: some
// failing allocation leaves the sprite shown in those.
TEST_F(SpritePlayback, ALayerThatMemoryCannotHoldIsTriedAgainAtEightBits) {
  constexpr host::Argb kColor = host::MakeArgb(0x12, 0x34, 0x56);
  const auto screen = host::World::Make(kFormatB555, 1, 1);
  const host::Argb eight_bits = Through(kFormatIndexed8, kColor);
  ASSERT_NE(eight_bits, Through(kFormatB555, kColor));
  bool retried = false;
  for (int failing = 1; failing < 200 && !retried; ++failing) {
    SpriteMovie movie(1, 1);
    movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kColor)}),
                      kStep);
    movie.PlaceSamples();
    ASSERT_EQ(host::SetMoviePort(movie.Get(), movie.World().Port(), screen->Device()), ResultOK);
    host::StrictMemory strict;
    strict.FailAllocation(failing);
    retried = movie.ShowAt(0) == ResultOK && strict.AllocationFailed() &&
              (movie.At(0, 0) | host::kOpaque) == eight_bits;
  }
  EXPECT_TRUE(retried);
}

// A key frame with a wired world, then a compressed override. What memory keeps from being shown is
// answered, and the next idle shows it: a sprite that could not be drawn among them.
TEST_F(SpritePlayback, PlaysWhileMemoryRunsShortAndAnswersWhatItCouldNotShow) {
  const Bytes key = KeyFrame({SpriteAtom(1, {.matrix = Translation(1, 0), .visible = true, .image = 1}),
                              SpriteAtom(2, {.matrix = Translation(3, 1), .visible = true, .image = 2})},
                             {SolidImage(1, 1, kRed), SolidImage(1, 1, kGreen)}, {Leaf("Wrld"_tag, 1, {})});
  const Bytes moved = Packed(Changes({SpriteAtom(1, {.matrix = Translation(2, 0)})}));
  const host::Registration& wired = *host::RegistrationOf(host::FindFirstComponent("wire"_tag, "coco"_tag));
  EXPECT_EQ(
      CheckMemoryDiscipline([&] {
        SpriteMovie movie(4, 2);
        movie.AddKeyFrame(key, kStep);
        movie.AddOverride(moved, kStep, "zlib"_tag);
        movie.PlaceSamples();
        ResultCode first_error = ResultOK;
        for (const auto& [time, row] : {std::pair{0, ".r.."}, {50, ".r.."}, {150, "..r."}, {160, "..r."}}) {
          const ResultCode error = movie.ShowAt(time);
          if (!error) {
            EXPECT_EQ(Row(movie, 0), row) << time;
            EXPECT_EQ(Row(movie, 1), "...g") << time;
            EXPECT_EQ(wired.open_instances, 1) << time;
          }
          if (!first_error) first_error = error;
        }
        return first_error;
      }),
      "");
}

TEST_F(SpritePlayback, ATweenHoldsAMatrixAgainstTheSamplesAndGivesItBack) {
  SpriteMovie movie(8, 2);
  movie.AddKeyFrame(Scene(0, 7), kStep);
  for (const int x : {1, 2, 3})
    movie.AddOverride(Changes({SpriteAtom(1, {.matrix = Translation(x, 0)})}), kStep);
  movie.PlaceSamples();
  const StoredAtom held =
      host::TweenBetween(1, kTweenMatrix, BigEndian(Translation(5, 1)), BigEndian(Translation(5, 1)));
  const Track tweens = host::NewTweenTrack(movie.Get(), {{host::StoredContainer({held}), 2 * kStep}}, kStep);
  ASSERT_NE(tweens, nullptr);
  ASSERT_EQ(host::DriveTrack(movie.SpriteTrack(), tweens, {{.type = 6, .object = 1, .tween = 1}}), ResultOK);

  ASSERT_EQ(movie.ShowAt(50), ResultOK);
  EXPECT_EQ(Row(movie, 0), "r.......");
  for (const TimeValue time : {150, 250}) {
    ASSERT_EQ(movie.ShowAt(time), ResultOK);
    EXPECT_EQ(Row(movie, 0), "........") << time;
    EXPECT_EQ(Row(movie, 1), ".....r.g") << time;
  }
  ASSERT_EQ(movie.ShowAt(350), ResultOK);
  EXPECT_EQ(Row(movie, 0), "...r....");
  EXPECT_EQ(Row(movie, 1), ".......g");
}

TEST_F(SpritePlayback, TheClipLimitsWhatReachesThePortAndANewClipReplacesIt) {
  SpriteMovie movie(4, 1);
  movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(4, 1, kRed)}),
                    kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  using MediaHandlerCalls::kAssignClip;
  // The handler takes each region over.
  ASSERT_EQ(host::Call(movie.Handler(), kAssignClip, host::Region({0, 1, 1, 3}).ToBlock().release()),
            ResultOK);
  host::Fill(movie.World().View(), movie.World().Bounds(), kBlack);
  ASSERT_EQ(movie.ShowAt(1), ResultOK);
  EXPECT_EQ(Row(movie, 0), ".rr.");
  ASSERT_EQ(host::Call(movie.Handler(), kAssignClip, host::Region({0, 3, 1, 4}).ToBlock().release()),
            ResultOK);
  host::Fill(movie.World().View(), movie.World().Bounds(), kBlack);
  ASSERT_EQ(movie.ShowAt(2), ResultOK);
  EXPECT_EQ(Row(movie, 0), "...r");
}

// A stale region asks for drawing only when it covers something, on a track with those properties.
void ShowsStaleRegions(const std::vector<StoredAtom>& properties) {
  SpriteMovie movie(4, 1, kAgainstKeyFrame, properties);
  movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(4, 1, kRed)}),
                    kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  using MediaHandlerCalls::kIdle, MediaHandlerCalls::kMarkRegionStale;
  constexpr uint32_t kCheckOnly = 0x20, kNeedsDrawing = 0x4;
  const auto needs_drawing = [&] {
    uint32_t out = 0;
    EXPECT_EQ(host::Call(movie.Handler(), kIdle, TimeValue{0}, kCheckOnly, &out, nullptr), ResultOK);
    return (out & kNeedsDrawing) != 0;
  };
  EXPECT_FALSE(needs_drawing());
  const auto empty = host::Region(Rect16{}).ToBlock();
  ASSERT_EQ(host::Call(movie.Handler(), kMarkRegionStale, empty.get()), ResultOK);
  EXPECT_FALSE(needs_drawing());
  const auto part = host::Region({0, 2, 1, 3}).ToBlock();
  ASSERT_EQ(host::Call(movie.Handler(), kMarkRegionStale, part.get()), ResultOK);
  EXPECT_TRUE(needs_drawing());
  ASSERT_EQ(movie.ShowAt(1), ResultOK);
  EXPECT_FALSE(needs_drawing());
  EXPECT_EQ(Row(movie, 0), "rrrr");
  // The matrix that the track has already changes nothing.
  ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kAssignMatrix, &kIdentityMatrix), ResultOK);
  EXPECT_FALSE(needs_drawing());
}

// With the depth that the track asks for, the world does not follow the screen's, so a layer of another
// depth than the screen's is kept too.
TEST_F(SpritePlayback, AStaleRegionAsksForDrawingOnlyWhenItCoversSomething) {
  for (const uint16_t requested : {0, 16}) {
    SCOPED_TRACE(requested);
    std::vector<StoredAtom> properties;
    if (requested) properties.push_back(Leaf(102, 1, BigEndian16({requested})));
    ShowsStaleRegions(properties);
  }
}

// A track without sprites keeps its world, and so the layer's size, when its display is resized.
TEST_F(SpritePlayback, ResizingATrackWithoutSpritesKeepsItsWorld) {
  SpriteMovie movie(4, 1, kAgainstKeyFrame, {Leaf(101, 1, BigEndian16({0, 0, 0xFFFF}))});
  movie.AddKeyFrame(KeyFrame({}, {}), kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  EXPECT_EQ(Row(movie, 0), "bbbb");
  ASSERT_EQ(host::Call(movie.Handler(), MediaHandlerCalls::kResizeDisplay, 2 * kFixedOne, kFixedOne),
            ResultOK);
  host::Fill(movie.World().View(), movie.World().Bounds(), kBlack);
  ASSERT_EQ(movie.ShowAt(1), ResultOK);
  EXPECT_EQ(Row(movie, 0), "bbbb");
}

// Inputs 1 to 5 of the sprite track: matrix, graphics mode, image index, layer and visible, all for sprite 1.
Bytes PropertyInputs() {
  std::vector<StoredAtom> inputs;
  uint32_t index = 1;
  for (const uint32_t type : {6, 7, 11, 12, 13}) {
    inputs.push_back(
        Parent(kInputAtom, index++,
               {Leaf(kInputTypeAtom, 1, BigEndian32({type})), Leaf(kInputObjectAtom, 1, BigEndian32({1}))}));
  }
  return host::StoredContainer(inputs);
}

// Sends each value from a block of its own size, so that a read past it is seen; an empty one withdraws.
ResultCode SendInput(ComponentInstance handler, uint32_t input, const Bytes& value) {
  const std::unique_ptr<uint8_t[]> exact(value.empty() ? nullptr : new uint8_t[value.size()]);
  std::copy(value.begin(), value.end(), exact.get());
  return host::Call(handler, MediaHandlerCalls::kSetInputValue, input, 1u, ImageDescHandle{nullptr},
                    static_cast<const void*>(exact.get()), static_cast<uint32_t>(value.size()),
                    static_cast<const CompletionProcRecord*>(nullptr), Slot{0}, Slot{0});
}

// Red sprite 1 behind green sprite 2 when they meet; three key frames of the same scene.
TEST_F(SpritePlayback, EachPropertyInputSetsItsOwnPropertyForThisAndLaterKeyFrames) {
  SpriteMovie movie(6, 2);
  const Bytes scene =
      KeyFrame({SpriteAtom(1, {.visible = true, .layer = 10, .image = 1}),
                SpriteAtom(2, {.matrix = Translation(4, 1), .visible = true, .layer = 5, .image = 2})},
               {SolidImage(1, 1, kRed), SolidImage(1, 1, kGreen), SolidImage(2, 1, kBlue)});
  for (int key = 0; key < 3; ++key) movie.AddKeyFrame(scene, kStep);
  movie.PlaceSamples();
  ASSERT_EQ(host::SetMediaInputMap(host::TrackMedia(movie.SpriteTrack()), PropertyInputs()), ResultOK);
  const ComponentInstance handler = movie.Handler();
  const auto shows = [&](TimeValue time, const std::string& top, const std::string& bottom) {
    ASSERT_EQ(movie.ShowAt(time), ResultOK);
    EXPECT_EQ(Row(movie, 0), top) << time;
    EXPECT_EQ(Row(movie, 1), bottom) << time;
  };
  const auto mode = [&] {
    DrawModeRecord shown = {};
    EXPECT_EQ(host::Call(handler, SpriteTrackCalls::kGetProperty, 1u, 6u, static_cast<void*>(&shown)),
              ResultOK);
    return std::pair{shown.mode, shown.color.blue};
  };
  shows(0, "r.....", "....g.");
  // A value one byte short of its property is refused, there is no input 0, and a value at the address of all
  // ones leaves everything as it is.
  for (const auto& [input, size] : {std::pair{1u, 35}, {2u, 9}, {3u, 1}, {4u, 1}, {5u, 1}}) {
    EXPECT_EQ(SendInput(handler, input, Bytes(static_cast<size_t>(size), 1)), ErrBadParameter) << input;
  }
  EXPECT_EQ(SendInput(handler, 0, Native(uint16_t{3})), ErrAtomNotFound);
  EXPECT_EQ(host::Call(handler, MediaHandlerCalls::kSetInputValue, 1u, 1u, ImageDescHandle{nullptr},
                       reinterpret_cast<const void*>(uintptr_t{0xFFFFFFFF}), 36u,
                       static_cast<const CompletionProcRecord*>(nullptr), Slot{0}, Slot{0}),
            ResultOK);
  shows(0, "r.....", "....g.");

  const DrawModeRecord copy = {kModeCopy, {1, 2, 3}};
  const struct {
    uint32_t input;
    Bytes value;
    std::string top, bottom;
  } kSent[] = {
      {1, Native(Translation(4, 1)), "......", "....g."},  // Behind sprite 2.
      {4, Native(int16_t{1}), "......", "....r."},         // Now in front.
      {3, Native(uint16_t{3}), "......", "....bb"},
      {2, Native(copy), "......", "....bb"},
      {5, {2, 0}, "......", "....bb"},  // Only the first byte counts: shown, then hidden.
      {5, {0, 1}, "......", "....g."},
  };
  for (const auto& [input, value, top, bottom] : kSent) {
    ASSERT_EQ(SendInput(handler, input, value), ResultOK) << input;
    shows(1, top, bottom);
  }
  EXPECT_EQ(mode(), std::pair(kModeCopy, uint16_t{3}));

  // A new key frame makes sprite 1 anew; the inputs still hold, the hidden one too.
  shows(kStep, "......", "....g.");
  ASSERT_EQ(SendInput(handler, 5, {1, 0}), ResultOK);
  shows(kStep, "......", "....bb");
  EXPECT_EQ(mode(), std::pair(kModeCopy, uint16_t{3}));
  Matrix3x3 matrix = {};
  ASSERT_EQ(host::Call(handler, SpriteTrackCalls::kGetProperty, 1u, 1u, static_cast<void*>(&matrix)),
            ResultOK);
  EXPECT_EQ(matrix, Translation(4, 1));

  // Withdrawn, each gives back the key frame's value, and the key frames after it keep their own.
  ASSERT_EQ(SendInput(handler, 1, {}), ResultOK);
  shows(kStep + 1, "bb....", "....g.");
  for (const uint32_t input : {2, 3, 4, 5}) ASSERT_EQ(SendInput(handler, input, {}), ResultOK) << input;
  shows(kStep + 2, "r.....", "....g.");
  EXPECT_EQ(mode(), std::pair(kModeDitherFlag, uint16_t{0}));
  shows(2 * kStep, "r.....", "....g.");
  EXPECT_EQ(mode(), std::pair(kModeDitherFlag, uint16_t{0}));
}

// A matrix input and an event input for sprite 1, over a key frame, a second key frame and an override
// sample after it that moves the sprite to x 3.
TEST_F(SpritePlayback, InputValuesHoldInNewSpritesUntilTheTrackReferencesChange) {
  SpriteMovie movie(4, 1);
  const Bytes scene = KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, kRed)});
  movie.AddKeyFrame(scene, kStep);
  movie.AddKeyFrame(scene, kStep);
  movie.AddOverride(Changes({SpriteAtom(1, {.matrix = Translation(3, 0)})}), kStep);
  movie.PlaceSamples();
  const Bytes map = host::StoredContainer(
      {Parent(kInputAtom, 1,
              {Leaf(kInputTypeAtom, 1, BigEndian32({6})), Leaf(kInputObjectAtom, 1, BigEndian32({1}))}),
       Parent(kInputAtom, 2,
              {Leaf(kInputTypeAtom, 1, BigEndian32({"evnt"_tag})),
               Leaf(kInputObjectAtom, 1, BigEndian32({1}))})});
  ASSERT_EQ(host::SetMediaInputMap(host::TrackMedia(movie.SpriteTrack()), map), ResultOK);
  static std::vector<FourCharTag> heard;
  heard.clear();
  const ActionsCallbackProc callback = [](Slot, Track, uint32_t, SpriteEventRecord* event) {
    heard.push_back(event->type);
  };
  const ComponentInstance handler = movie.Handler();
  ASSERT_EQ(host::Call(handler, MediaHandlerCalls::kAssignActionsCallback, callback, Slot{0}), ResultOK);
  ASSERT_EQ(movie.ShowAt(0), ResultOK);

  ASSERT_EQ(SendInput(handler, 1, Native(Translation(2, 0))), ResultOK);
  for (const TimeValue time : {1, kStep + 1, 2 * kStep + 1}) {
    ASSERT_EQ(movie.ShowAt(time), ResultOK);
    EXPECT_EQ(Row(movie, 0), "..r.") << time;  // Held against the new sprite and the override sample.
  }
  ASSERT_EQ(host::Call(handler, MediaHandlerCalls::kNoteTrackReferences), ResultOK);
  ASSERT_EQ(movie.ShowAt(2 * kStep + 2), ResultOK);
  EXPECT_EQ(Row(movie, 0), "...r");

  // An event type queues once however often it comes, until another comes.
  for (const FourCharTag type : {"clik"_tag, "clik"_tag, "entr"_tag}) {
    ASSERT_EQ(SendInput(handler, 2, Native(type)), ResultOK);
  }
  ASSERT_EQ(movie.ShowAt(2 * kStep + 3), ResultOK);
  EXPECT_THAT(heard, testing::ElementsAre("clik"_tag, "entr"_tag));

  // No input atom names input 3; nor input 5, which asks for nothing.
  EXPECT_EQ(SendInput(handler, 3, Native(Translation(1, 0))), ErrAtomNotFound);
  EXPECT_EQ(SendInput(handler, 5, {}), ResultOK);
}

// A picture of two blue pixels that a data handler reads from a block, completing each request at a
// later idle.
class LateImage {
 public:
  LateImage() {
    BMPFile bmp = {.width = 2, .height = 1, .bits = 24};
    bmp.data = {255, 0, 0, 255, 0, 0, 0, 0};  // In rows of whole words.
    bytes_ = host::BlockOf(bmp.Build());
    reference_ = host::BlockReference(bytes_.get(), "late.bmp");
  }

  // It shows image 2 until it has arrived.
  StoredAtom Atom() const {
    const std::span<const uint8_t> reference = host::BytesOf(reference_.get());
    return Parent("imag"_tag, 1,
                  {Leaf("imre"_tag, 1, {reference.begin(), reference.end()}),
                   Leaf("imrt"_tag, 1, BigEndian32({"hndl"_tag})), Leaf("defi"_tag, 1, BigEndian16({2}))});
  }

 private:
  host::UniqueBlock<> bytes_;
  host::UniqueBlock<> reference_;
};

TEST_F(SpritePlayback, LoadsOfImagesEndSafelyWithTheirKeyFrameOrTheTrack) {
  const LateImage late;
  const Bytes key =
      KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {late.Atom(), SolidImage(1, 1, kRed)});
  for (const int idles : {1, 2, 3}) {
    SpriteMovie movie(3, 1);
    movie.AddKeyFrame(key, kStep);
    movie.AddKeyFrame(Scene(2, 0), kStep);
    movie.PlaceSamples();
    for (int idle = 0; idle < idles; ++idle) ASSERT_EQ(movie.ShowAt(idle), ResultOK);
    ASSERT_EQ(movie.ShowAt(150), ResultOK);  // A new key frame while the image may still be on its way.
    EXPECT_EQ(Row(movie, 0), "..r") << idles;
    ASSERT_EQ(movie.ShowAt(0), ResultOK);  // Its load starts again, and the track closes during it.
  }
}

TEST_F(SpritePlayback, AnImageThatArrivesLateReplacesItsFallback) {
  const LateImage late;
  const Bytes key = KeyFrame({SpriteAtom(1, {.visible = true, .image = 1}),
                              SpriteAtom(2, {.matrix = Translation(3, 0), .visible = true, .image = 1})},
                             {late.Atom(), SolidImage(1, 1, kRed)});
  // Whichever allocation of the load fails, nothing of it stays and no sprite shows data that are gone.
  EXPECT_EQ(CheckMemoryDiscipline([&] {
              SpriteMovie movie(5, 1);
              movie.AddKeyFrame(key, kStep);
              movie.PlaceSamples();
              if (const ResultCode error = movie.ShowAt(0)) return error;
              if (Row(movie, 0) != "r..r.") return ErrBadParameter;  // The fallback, until the image is in.
              std::string shown;
              for (int idle = 0; idle < 4 && shown != "bb.bb"; ++idle) {
                if (const ResultCode error = movie.ShowAt(1 + idle)) return error;
                shown = Row(movie, 0);
              }
              return shown == "bb.bb" ? ResultOK : ErrBadCompressedData;
            }),
            "");
}

}  // namespace
}  // namespace ferrolink::test
