/*
 * Plays movies made of fake tracks and checks which calls reach their handlers and in what order.
 * A handler registered under kFakeType writes what it hears to one list, `heard`, and passes the
 * calls it does not serve to a generic handler after noting their selectors. The fixture gives a
 * track its name as its width, so a line of the list tells which track was called. As the handlers
 * share the list, a test empties it through Heard() or IdleAt() before it looks at a new step.
 */
#include "host/movies/playback.h"

#include <gmock/gmock.h>

#include "host/components/host_component.h"
#include "host/memory/memory.h"
#include "tests/support/atoms.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

using namespace MediaHandlerCalls;
using test::Bytes, testing::ElementsAre, testing::IsEmpty;

constexpr FourCharTag kFakeType = "fake"_tag;

std::vector<std::string> heard;
std::vector<std::string> Heard() { return std::exchange(heard, {}); }

// Is named by its track's width, and drives the tracks that refer to its own, as a tween track does.
class FakeHandler : public HostComponent {
 public:
  static constexpr auto Methods() {
    return std::array{Method<&FakeHandler::Initialize>(kInitialize), Method<&FakeHandler::Idle>(kIdle),
                      Method<&FakeHandler::NoteTrackReferences>(kNoteTrackReferences),
                      Method<&FakeHandler::ChangeActiveState>(kChangeActiveState)};
  }
  ResultCode Open() { return OpenFirstComponentChecked(kMediaHandlerType, kGenericMediaType, Out(generic_)); }
  // Takes the calls that Methods() does not list, so `selectors` leaves out idles and activations
  // and shows the rest in order.
  Slot Unserved(ComponentCallBlock& call) {
    selectors.push_back(call.selector);
    return PassCallToDelegate(&call, generic_.get());
  }
  ~FakeHandler() { Say("close"); }

  static FakeHandler& Of(Track track) {
    return *static_cast<FakeHandler*>(InstanceStorage(MediaHandlerInstance(TrackMedia(track))));
  }

  MediaInitRecord init = {};
  std::vector<int16_t> selectors;
  std::vector<ComponentInstance> driven;
  ResultCode idle_result = ResultOK;
  uint32_t idle_flags = 0;

 private:
  void Say(const std::string& what) const { heard.push_back(static_cast<char>(init.width) + (" " + what)); }

  ResultCode Initialize(MediaInitRecord* record) {
    init = *record;
    return Call(generic_.get(), kInitialize, record);
  }

  ResultCode Idle(TimeValue time, uint32_t flags, uint32_t* results, const TimeStampRecord* now) {
    Say(flags & kIdleAtEnd ? "end " + std::to_string(now->value) : "idle " + std::to_string(time));
    *results |= idle_flags;
    return idle_result;
  }

  ResultCode ChangeActiveState(bool active) {
    Say(active ? "on" : "off");
    return ResultOK;
  }

  ResultCode NoteTrackReferences() {
    driven.clear();
    for (const Track other : MovieTracks(init.movie)) {
      // Looks at a track's first reference alone, so a later one to this track does not count. A
      // track without media has no handler to drive.
      if (TrackReferenceAt(other, kInputSourceReference, 1) != init.track || !TrackMedia(other)) continue;
      driven.push_back(MediaHandlerInstance(TrackMedia(other)));
    }
    return SetTrackFlagMasked(init.track, driven.empty() ? 0 : uint32_t{kTrackDrivesOthers},
                              kTrackDrivesOthers);
  }

  UniqueInstance generic_;
};

[[maybe_unused]] const Component kFake =
    RegisterHostComponent<FakeHandler>(kMediaHandlerType, kFakeType, "Fake");

class Playback : public testing::Test {
 protected:
  // A second of two samples, at 60 to the second.
  Track AddTrack(char name, TimeValue start = 0) {
    const Track track = CreateMovieTrack(movie_.get(), name, 7, 0);
    const Media media = NewHeldMedia(track, kFakeType, 60);
    // Durations of 20 and 40 fill the 60 units placed in the track. The second sample has a
    // description of its own, which reads back as number 2.
    AddHeldSample(media, Bytes{1, 2}, 20, Bytes(16, 1));
    AddHeldSample(media, Bytes{3, 4, 5}, 40, Bytes(16, 2), kSampleNotSync);
    PlaceMediaInTrack(track, start, 0, 60, kFixedOne);
    return track;
  }

  std::vector<std::string> IdleAt(TimeValue time) {
    heard.clear();
    SetMovieTime(movie_.get(), time);
    EXPECT_EQ(IdleMovie(movie_.get()), ResultOK);
    return Heard();
  }

  // Declared before movie_, so it is destroyed after it and is still there when the movie frees
  // its memory.
  const StrictMemory strict_;
  UniqueMovie movie_ = NewMovie();
};

TEST_F(Playback, EnabledTracksIdleInTheirMediaTimeDriversFirst) {
  const Track sprite = AddTrack('s'), tween = AddTrack('t', 100);
  // Media time is a tenth of movie time here, so 50 becomes 5. The tween starts at 100 and idles
  // at -1, the time of a track that is outside its range.
  EXPECT_THAT(IdleAt(50), ElementsAre("s idle 5", "t idle -1"));
  AddTrackReference(sprite, kInputSourceReference, tween);
  // 650 less the start of 100 is 550, or 55 in media time, while the sprite ended at 600. The
  // reference puts the tween first although it was added later.
  EXPECT_THAT(IdleAt(650), ElementsAre("t idle 55", "s idle -1"));
  EXPECT_THAT(IdleAt(9999), ElementsAre("t end 700", "s end 700"));
  EXPECT_THAT(FakeHandler::Of(tween).selectors, ElementsAre(kLimitActiveSegment));

  SetTrackEnabledState(tween, false);
  EXPECT_THAT(Heard(), ElementsAre("t idle -1", "t off"));
  EXPECT_THAT(IdleAt(0), ElementsAre("s idle 0"));
  SetMovieActive(movie_.get(), false);
  EXPECT_THAT(Heard(), ElementsAre("s off"));
  EXPECT_THAT(IdleAt(0), IsEmpty());
}

TEST_F(Playback, AFailingTrackStopsNoOtherAndQueuedEventsRun) {
  FakeHandler::Of(AddTrack('a')).idle_result = ErrMalformedAtom;
  FakeHandler& second = FakeHandler::Of(AddTrack('b'));
  second.idle_flags = kIdleChanged | kIdleEventsQueued;
  uint32_t results = 0;
  // The first track's error is returned, yet the second has idled too, and its flags come back in
  // `results`.
  EXPECT_EQ(IdleMovie(movie_.get(), kIdleDraw, &results), ErrMalformedAtom);
  EXPECT_EQ(results, second.idle_flags);
  EXPECT_EQ(second.selectors.back(), kRunQueuedEvents);
}

TEST_F(Playback, TimeMovesAtTheRateWithinTheMovie) {
  AddTrack('a');
  SetMovieRate(movie_.get(), kFixedOne / 4);
  // Ten steps of a quarter make 2.5, read as 2. The fraction must be carried between steps:
  // dropping it each time would leave the movie at 0.
  for (int i = 0; i < 10; ++i) AdvanceMovie(movie_.get(), 1);
  EXPECT_EQ(MovieTimeRecord(movie_.get(), nullptr), 2);
  SetMovieRate(movie_.get(), -2 * kFixedOne);
  AdvanceMovie(movie_.get(), 5);
  EXPECT_EQ(MovieTimeRecord(movie_.get(), nullptr), 0);
}

TEST_F(Playback, ChangesReachTheHandler) {
  PixelMapRecord map = {.pixel_size = 16}, *map_address = &map;
  GraphicsDeviceRecord device = {.pixel_map = &map_address}, *device_address = &device;
  GraphicsPortRecord port = {};
  // Set before the track exists, so the port arrives in the init record and not as a first
  // kSetDrawingPort call.
  SetMoviePort(movie_.get(), &port, &device_address);
  const Track track = AddTrack('a');
  const Media media = TrackMedia(track);
  const FakeHandler& handler = FakeHandler::Of(track);
  EXPECT_TRUE(handler.init.port == &port && handler.init.media == media && handler.init.height == 7);
  EXPECT_EQ(TrackDisplayDepth(movie_.get(), track, nullptr), 16);

  const Bytes atoms = StoredContainer({Leaf(101, 1, {7})});
  SetMoviePort(movie_.get(), nullptr, nullptr);
  SetTrackSize(track, 1, 2);
  SetTrackMatrix(track, {.a = 5});
  // A container one byte short is refused before the handler hears of it, which is why
  // kSetInputMap stands once in the list below.
  EXPECT_EQ(SetMediaInputMap(media, {atoms.data(), atoms.size() - 1}), ErrMalformedAtom);
  SetMediaInputMap(media, atoms);
  EXPECT_EQ(TrackDisplayDepth(movie_.get(), track, nullptr), 0);
  UniqueAtomContainer copy;
  ASSERT_EQ(MediaInputMap(media, Out(copy)), ResultOK);
  EXPECT_EQ(test::ContainerBytes(copy.get()), atoms);
  ASSERT_EQ(ReadMediaPropertyAtoms(media, Out(copy)), ResultOK);
  EXPECT_EQ(test::ContainerBytes(copy.get()), StoredContainer({}));
  SetMediaPropertyAtoms(media, atoms);
  EXPECT_THAT(handler.selectors, ElementsAre(kSetDrawingPort, kResizeDisplay, kAssignMatrix, kSetInputMap,
                                             kNotePropertyAtomChange));
}

TEST_F(Playback, NoHandlerClosesWhileAnotherHoldsIt) {
  const Track first = AddTrack('a'), second = AddTrack('b'), tween = AddTrack('t'), other = AddTrack('u');
  AddTrackReference(first, kInputSourceReference, tween);
  AddTrackReference(second, kInputSourceReference, tween);
  AddTrackReference(second, kInputSourceReference, other);
  AddTrackReference(second, kInputSourceReference, tween);
  DestroyMovieTrack(first);
  // Destroying a track makes the tween's list be rebuilt. `second` refers to the tween twice but
  // is listed once.
  EXPECT_THAT(FakeHandler::Of(tween).driven, ElementsAre(MediaHandlerInstance(TrackMedia(second))));
  DestroyMovieTrack(other);
  // The destroyed track leaves an empty place, so the references behind it keep their numbers.
  EXPECT_EQ(TrackReferenceAt(second, kInputSourceReference, 2), nullptr);
  EXPECT_EQ(TrackReferenceAt(second, kInputSourceReference, 3), tween);
  heard.clear();
  movie_.reset();
  // The tween holds b's instance in `driven`, so it has to close first, although b was added
  // before it.
  EXPECT_THAT(Heard(), ElementsAre("t close", "b close"));
  EXPECT_EQ(strict_.BlocksLeft(), 0);
}

TEST_F(Playback, TheGenericHandlerHoldsSamplesUntilTheirLastRelease) {
  const ComponentInstance handler = MediaHandlerInstance(TrackMedia(AddTrack('a')));
  uint8_t *data = nullptr, *again = nullptr;
  uint32_t size = 0;
  int32_t description = 0;
  EXPECT_EQ(Call(handler, kGetSampleData, 3, &data, &size, &description), ErrTimeOutOfRange);
  ASSERT_EQ(Call(handler, kGetSampleData, 2, &data, &size, &description), ResultOK);
  ASSERT_EQ(Call(handler, kGetSampleData, 2, &again, nullptr, nullptr), ResultOK);
  // Two gets need two releases: after the first, `again` must still be readable. A third release
  // is an error.
  EXPECT_EQ(Call(handler, kReleaseSampleData, 2), ResultOK);
  EXPECT_EQ(Bytes(again, again + size), (Bytes{3, 4, 5}));
  EXPECT_EQ(description, 2);
  EXPECT_EQ(Call(handler, kReleaseSampleData, 2), ResultOK);
  EXPECT_EQ(Call(handler, kReleaseSampleData, 2), ErrBadParameter);

  uint32_t capabilities = 0;
  Call(handler, kSetCapabilities, 0xF, 0x6);
  // The second argument is a mask. 0xF under 0x6 gives 0x6; then 0x1 under 0x3 replaces the low
  // two bits, leaving 0x4 | 0x1 = 0x5.
  Call(handler, kSetCapabilities, 0x1, 0x3);
  Call(handler, GenericMediaCalls::kReportCapabilities, &capabilities);
  EXPECT_EQ(capabilities, 0x5u);
}

}  // namespace
}  // namespace ferrolink::host
