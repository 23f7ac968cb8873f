// What the tween media handler sends to the inputs of the tracks that it drives, and when.
#include <gmock/gmock.h>

#include "host/components/host_component.h"
#include "host/movies/movies.h"
#include "host/movies/playback.h"
#include "tests/support/host.h"
#include "tests/support/tweens.h"

namespace ferrolink::host {
namespace {

using test::Bytes, test::Native;
using namespace MediaHandlerCalls;

// The media type that joins the two halves of these tests: SetUp registers Recorder under it, and
// Driven gives its tracks media of it, so that values sent to those tracks end up in the inbox.
constexpr FourCharTag kRecorderMedia = "rcrd"_tag;
// Equal to the end value of Ramp, so a ramp without a duration of its own has at time t the value
// t.
constexpr TimeValue kSampleDuration = 600;

// One call that set an input, as the recorder saw it. It is compared whole, so a value with the
// wrong seed fails a test just as a wrong value does.
struct Received {
  int32_t input;
  uint32_t seed;
  Bytes value;  // Empty for a withdrawal.

  bool operator==(const Received&) const = default;
};

// One list for all recorders, so the order of arrival is kept across inputs and tracks. It
// outlives each test, which is why SetUp empties it.
std::vector<Received>& Inbox() {
  static std::vector<Received> inbox;
  return inbox;
}

// A media handler that notes every value that reaches one of its inputs, and is content with all else.
struct Recorder : HostComponent {
  static constexpr auto Methods() { return std::array{Method<&Recorder::Take>(kSetInputValue)}; }
  // The bytes are copied, so a record does not depend on the sender's buffer after the call. Null
  // data become an empty value whatever the size, which is how Withdrawal recognises them.
  ResultCode Take(uint32_t input, uint32_t seed, ImageDescHandle, const void* data, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    Inbox().push_back({static_cast<int32_t>(input), seed, bytes ? Bytes(bytes, bytes + size) : Bytes()});
    return ResultOK;
  }
  Slot Unserved(ComponentCallBlock&) { return ResultOK; }
};

// Tween data are stored big-endian, but the inputs are expected to receive the value in the
// machine's own byte order.
Received Value(int32_t input, int16_t value) { return {input, kTweenValueSeed, Native(value)}; }
Received Withdrawal(int32_t input) { return {input, kTweenValueSeed, {}}; }

// Tween 1 runs from 0 to 600 over its time, so that its value is the time it has run; tween 2 stays at 50.
StoredAtom Ramp(uint32_t id, const std::vector<StoredAtom>& options = {}) {
  return TweenBetween(id, kTweenInt16, BigEndian16({0}), BigEndian16({600}), options);
}
StoredAtom Steady(uint32_t id) { return TweenBetween(id, kTweenInt16, BigEndian16({50}), BigEndian16({50})); }

// Builds one entry of an input map. A negative id goes through uint32_t here and is cast back in
// Recorder::Take, so -3 arrives as -3 again. Without a tween the entry has no tween atom at all,
// which is a different case from naming a tween that does not exist.
StoredAtom Input(int32_t id, std::optional<uint32_t> tween) {
  std::vector children = {TweenOption(kInputTypeAtom, 6), TweenOption(kInputObjectAtom, 1)};
  if (tween) children.push_back(TweenOption(kInputTweenAtom, *tween));
  return Parent(kInputAtom, static_cast<uint32_t>(id), children);
}

// Tests call Tweens before Driven, since Driven refers to the track that Tweens leaves in tweens_.
// Idle then makes the handler send, and Taken hands over what arrived.
class TweenDriving : public testing::Test {
 protected:
  void SetUp() override {
    test::StartHost();
    // SetUp runs for each test, but the static local registers the recorder just once in the
    // process.
    static const Component kRecorder = RegisterHostComponent<Recorder>(kMediaHandlerType, kRecorderMedia, "");
    (void)kRecorder;
    Inbox().clear();
  }

  // The tween track, active, with one sample.
  ComponentInstance Tweens(const std::vector<StoredAtom>& tweens, FourCharTag compression = 0,
                           Bytes data = {}) {
    // Data given by the caller replace the list of tweens, which lets a test store a packed
    // sample.
    if (data.empty()) data = StoredContainer(tweens);
    // A second call makes tweens_ the new track; tracks driven from then on refer to that one,
    // while earlier ones keep their reference to the old.
    tweens_ = NewTweenTrack(movie_.get(), {{data, kSampleDuration, compression}});
    EXPECT_NE(tweens_, nullptr);
    const ComponentInstance handler = MediaHandlerInstance(TrackMedia(tweens_));
    EXPECT_EQ(Call(handler, kChangeActiveState, true), ResultOK);
    return handler;
  }

  // A track that takes values from the tween track through its own input map.
  Track Driven(const std::vector<StoredAtom>& inputs, int references = 1) {
    const Track track = CreateMovieTrack(movie_.get(), 0, 0, 0);
    EXPECT_NE(NewHeldMedia(track, kRecorderMedia, kMovieTimeScale), nullptr);
    // The handler matches a reference to the input whose id is the reference's index, counted from
    // 1. A test that feeds inputs 1 to 3 by their own ids therefore needs three references, though
    // all lead to the same track.
    for (int i = 0; i < references; ++i)
      EXPECT_EQ(AddTrackReference(track, kInputSourceReference, tweens_), ResultOK);
    EXPECT_EQ(SetMediaInputMap(TrackMedia(track), StoredContainer(inputs)), ResultOK);
    return track;
  }

  static ResultCode Idle(ComponentInstance handler, TimeValue time, uint32_t flags = 0) {
    uint32_t results = 0;
    return Call(handler, kIdle, time, flags, &results, static_cast<const TimeStampRecord*>(nullptr));
  }

  // Taking empties the inbox, so each expectation sees only what has arrived since the one before.
  static std::vector<Received> Taken() { return std::exchange(Inbox(), {}); }

  UniqueMovie movie_ = NewMovie();
  Track tweens_ = nullptr;
};

TEST_F(TweenDriving, SendsEachNewTimeOnceAndWithdrawsOnceWhenTheTrackLeavesItsMedia) {
  const ComponentInstance handler = Tweens({Ramp(1), Steady(2)});
  Driven({Input(1, 1), Input(2, 2)}, 2);
  ASSERT_EQ(Idle(handler, 100), ResultOK);
  EXPECT_THAT(Taken(), testing::ElementsAre(Value(1, 100), Value(2, 50)));

  ASSERT_EQ(Idle(handler, 100), ResultOK);
  // A check-only call neither sends nor counts 300 as sent: the plain call for 300 further down
  // still delivers its values.
  ASSERT_EQ(Idle(handler, 300, kIdleCheckOnly), ResultOK);
  EXPECT_THAT(Taken(), testing::IsEmpty());

  ASSERT_EQ(Idle(handler, 300), ResultOK);
  EXPECT_THAT(Taken(), testing::ElementsAre(Value(1, 300), Value(2, 50)));

  ASSERT_EQ(Idle(handler, kNoTime), ResultOK);
  // Two calls without a time yield one withdrawal for each input, as the second finds nothing left
  // to withdraw.
  ASSERT_EQ(Idle(handler, kNoTime), ResultOK);
  EXPECT_THAT(Taken(), testing::ElementsAre(Withdrawal(1), Withdrawal(2)));

  // An inactive track sends nothing.
  ASSERT_EQ(Call(handler, kChangeActiveState, false), ResultOK);
  ASSERT_EQ(Idle(handler, 400), ResultOK);
  EXPECT_THAT(Taken(), testing::IsEmpty());
  ASSERT_EQ(Call(handler, kChangeActiveState, true), ResultOK);

  // At the end of the movie the values are those of the instant before the end of the segment.
  ASSERT_EQ(Call(handler, kLimitActiveSegment, TimeValue{0}, TimeValue{500}), ResultOK);
  // The time passed is 0, where the ramp would give 0. The expected 499 shows that the end flag
  // puts 500 - 1, from the segment of 0 to 500, in its place.
  ASSERT_EQ(Idle(handler, 0, kIdleAtEnd), ResultOK);
  EXPECT_THAT(Taken(), testing::ElementsAre(Value(1, 499), Value(2, 50)));
}

// Each driven track has one reference, of index 1. The first track has no input 1, so its negative
// inputs 2 and 1 tweens are fed; the second has one, so its input -2 gets nothing.
TEST_F(TweenDriving, AReferenceWithoutItsOwnInputFeedsEveryNegativeInputThatNamesATween) {
  const ComponentInstance handler = Tweens({Ramp(1), Steady(2)});
  // Inputs 5 and 0 are not negative and no reference's own, -4 names no tween: none of them is fed.
  Driven({Input(-3, 2), Input(5, 1), Input(0, 1), Input(-4, std::nullopt), Input(-7, 1)});
  // An input of the reference's own index without a tween takes tween 1.
  Driven({Input(1, std::nullopt), Input(-2, 2)});
  ASSERT_EQ(Idle(handler, 200), ResultOK);
  // The order among the negative inputs is left open.
  EXPECT_THAT(Taken(), testing::UnorderedElementsAre(Value(-3, 50), Value(-7, 200), Value(1, 200)));
}

// Only the references to the tween track make outputs: not another track's, nor the tween track's own to
// itself.
TEST_F(TweenDriving, OnlyTheReferencesToThisTrackFeedInputs) {
  const ComponentInstance handler = Tweens({Ramp(1)});
  ASSERT_EQ(AddTrackReference(tweens_, kInputSourceReference, tweens_), ResultOK);
  ASSERT_EQ(SetMediaInputMap(TrackMedia(tweens_), StoredContainer({Input(1, 1)})), ResultOK);
  EXPECT_EQ(SettingsOf(tweens_).flags & kTrackDrivesOthers, 0u);

  const Track other = CreateMovieTrack(movie_.get(), 0, 0, 0);
  const Track driven = CreateMovieTrack(movie_.get(), 0, 0, 0);
  ASSERT_NE(NewHeldMedia(driven, kRecorderMedia, kMovieTimeScale), nullptr);
  ASSERT_EQ(AddTrackReference(driven, kInputSourceReference, other), ResultOK);
  ASSERT_EQ(AddTrackReference(driven, kInputSourceReference, tweens_), ResultOK);
  // The tween track is the second reference here, so its own input is 2. Input 1 belongs to the
  // reference to the other track and stays without a value, although it names tween 1 as well.
  ASSERT_EQ(SetMediaInputMap(TrackMedia(driven), StoredContainer({Input(1, 1), Input(2, 1)})), ResultOK);
  ASSERT_EQ(Idle(handler, 200), ResultOK);
  EXPECT_THAT(Taken(), testing::ElementsAre(Value(2, 200)));
}

// A sample ends just before its end time: there the next sample's tweens take over.
TEST_F(TweenDriving, ASampleEndsBeforeItsEndTime) {
  // Built without Tweens, which makes a track of a single sample. The second sample starts at 600,
  // where the ramp of the first would give 600 and the steady tween gives 50.
  tweens_ = NewTweenTrack(movie_.get(), {{StoredContainer({Ramp(1)}), kSampleDuration},
                                         {StoredContainer({Steady(1)}), kSampleDuration}});
  ASSERT_NE(tweens_, nullptr);
  const ComponentInstance handler = MediaHandlerInstance(TrackMedia(tweens_));
  ASSERT_EQ(Call(handler, kChangeActiveState, true), ResultOK);
  Driven({Input(1, 1)});
  for (const auto& [time, value] : {std::pair{599, 599}, {600, 50}}) {
    ASSERT_EQ(Idle(handler, time), ResultOK);
    EXPECT_THAT(Taken(), testing::ElementsAre(Value(1, static_cast<int16_t>(value)))) << time;
  }
}

TEST_F(TweenDriving, TheTrackDrivesOthersOnlyWhileItHasOutputs) {
  const ComponentInstance handler = Tweens({Ramp(1)});
  const Track driven = Driven({Input(1, 1)});
  EXPECT_EQ(SettingsOf(tweens_).flags & kTrackDrivesOthers, kTrackDrivesOthers);
  ASSERT_EQ(Idle(handler, 100), ResultOK);
  EXPECT_THAT(Taken(), testing::SizeIs(1));

  // The sample has no tween 9, yet an input that names it still counts as an output. Only the
  // empty map takes the last output away, and the flag follows at once, without an idle call in
  // between.
  ASSERT_EQ(SetMediaInputMap(TrackMedia(driven), StoredContainer({Input(1, 9)})), ResultOK);
  EXPECT_EQ(SettingsOf(tweens_).flags & kTrackDrivesOthers, kTrackDrivesOthers);
  ASSERT_EQ(SetMediaInputMap(TrackMedia(driven), StoredContainer({})), ResultOK);
  EXPECT_EQ(SettingsOf(tweens_).flags & kTrackDrivesOthers, 0u);
  ASSERT_EQ(Idle(handler, 200), ResultOK);
  EXPECT_THAT(Taken(), testing::IsEmpty());
}

TEST_F(TweenDriving, ATweenLastsItsOwnDurationOrThatOfItsSequencedChildOrTheSample) {
  const ComponentInstance handler = Tweens({
      Ramp(1),
      Ramp(2, {TweenOption(kTweenDurationAtom, 300)}),
      SequenceTween(3, 8, {Ramp(8, {TweenOption(kTweenDurationAtom, 1200)})}),
  });
  Driven({Input(1, 1), Input(2, 2), Input(3, 3)}, 3);
  // At 150 the first ramp has run 150 of the sample's 600. The second has run 150 of 300, half of
  // 600, which is 300. The third takes the 1200 of its child, so 600 x 150 / 1200 = 75.
  ASSERT_EQ(Idle(handler, 150), ResultOK);
  EXPECT_THAT(Taken(), testing::ElementsAre(Value(1, 150), Value(2, 300), Value(3, 75)));
}

TEST_F(TweenDriving, ASequenceNamingAMissingChildSilencesTheOutputsFromItsOwnOn) {
  // The sequence names child 8 but holds only child 9. Output 1 has been sent by the time this
  // fails, and output 3 is not reached, though its own tween is sound.
  const ComponentInstance handler = Tweens({Steady(1), SequenceTween(2, 8, {Ramp(9)}), Ramp(3)});
  Driven({Input(1, 1), Input(2, 2), Input(3, 3)}, 3);
  EXPECT_EQ(Idle(handler, 150), ErrBadParameter);
  EXPECT_THAT(Taken(), testing::ElementsAre(Value(1, 50)));
}

TEST_F(TweenDriving, ACompressedSampleIsUnpackedFirst) {
  const Bytes container = StoredContainer({Ramp(1)});
  // A packed sample starts with its unpacked size as a big-endian 32-bit number, and the zlib data
  // follow.
  const Bytes packed =
      test::ByteWriter().Big32(static_cast<uint32_t>(container.size())).Add(test::StoredZlib(container));
  const ComponentInstance handler = Tweens({}, "zlib"_tag, packed);
  Driven({Input(1, 1)});
  ASSERT_EQ(Idle(handler, 250), ResultOK);
  EXPECT_THAT(Taken(), testing::ElementsAre(Value(1, 250)));
}

TEST_F(TweenDriving, ASampleThatCannotBeReadOrUnpackedSendsNothingAndIsTriedAgain) {
  const ComponentInstance handler = Tweens({Ramp(1)});
  Driven({Input(1, 1)});
  // Time 650 lies past the only sample, which ends at 600. The failure does not stick: a time
  // inside the sample works straight after.
  EXPECT_NE(Idle(handler, kSampleDuration + 50), ResultOK);
  EXPECT_THAT(Taken(), testing::IsEmpty());
  ASSERT_EQ(Idle(handler, 100), ResultOK);
  EXPECT_THAT(Taken(), testing::ElementsAre(Value(1, 100)));

  const Bytes container = StoredContainer({Ramp(1)});
  const Bytes packed = test::ByteWriter().Big32(static_cast<uint32_t>(container.size())).Add(container);
  const ComponentInstance unknown = Tweens({}, "none"_tag, packed);
  Driven({Input(1, 1)});
  // Both attempts ask for the same time. Had the first counted as sent, the second would answer
  // ResultOK, as a repeated time does after a success.
  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_NE(Idle(unknown, 100), ResultOK);
  EXPECT_THAT(Taken(), testing::IsEmpty());
}

TEST_F(TweenDriving, NamesItsMediaAndNumbersIt) {
  const ComponentInstance handler = Tweens({Ramp(1)});
  // The name is a Pascal string, a length byte and then at most 255 characters, hence 256 bytes.
  uint8_t name[256] = {};
  // Starts at -1 so that the 0 expected below must have been written by the handler.
  int32_t number = -1;
  ASSERT_EQ(Call(handler, kReportName, name, 0u, &number), ResultOK);
  EXPECT_EQ(std::string(name + 1, name + 1 + name[0]), "Tween");
  EXPECT_EQ(number, 0);
}

TEST_F(TweenDriving, FlipsTheVersionAndCompressionOfADescriptionAsFarAsItReaches) {
  const ComponentInstance handler = Tweens({Ramp(1)});
  // With a size of 20 the description ends before its compression field, which must then keep its
  // swapped bytes; with 24 it is included. The block has room for the whole record both times, so
  // a flip that goes too far shows up as a changed field.
  for (const int32_t size : {20, 24}) {
    AtomSampleDescRecord stored = {.size = size, .version = Swap32(2), .compression = Swap32("zlib"_tag)};
    const UniqueBlock<> description(NewMovableBlock(sizeof stored));
    std::memcpy(*description, &stored, sizeof stored);
    ASSERT_EQ(Call(handler, kFlipSampleDescription, description.get()), ResultOK);
    const auto flipped = LoadNative<AtomSampleDescRecord>(*description);
    EXPECT_EQ(flipped.version, 2u) << size;
    EXPECT_EQ(flipped.compression, size == 24 ? "zlib"_tag : Swap32("zlib"_tag)) << size;
  }
}

}  // namespace
}  // namespace ferrolink::host
