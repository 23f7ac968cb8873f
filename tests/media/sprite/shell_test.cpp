// The sprite media handler's reports on its track: property comparison, characteristics, drawing flags and
// the sample descriptions it flips.
#include <gmock/gmock.h>

#include <cstring>

#include "host/memory/memory.h"
#include "host/movies/movies.h"
#include "host/movies/playback.h"
#include "host/owners.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"

namespace ferrolink::test {
namespace {

using host::BigEndian16, host::BigEndian32, host::Leaf;
using namespace MediaHandlerCalls;

// The one key frame in these tests lasts 100 time units, so showing time 0 falls inside it.
constexpr TimeValue kStep = 100;

class SpriteShell : public testing::Test {
 protected:
  void SetUp() override { StartHost(); }

  // A playing track of one sprite, over the given property atoms.
  static std::unique_ptr<SpriteMovie> Track(const std::vector<StoredAtom>& properties) {
    auto movie = std::make_unique<SpriteMovie>(2, 2, kAgainstKeyFrame, properties);
    movie->AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})}, {SolidImage(1, 1, 0)}),
                       kStep);
    movie->PlaceSamples();
    // gtest's ASSERT macros return without a value and would not compile in a function that
    // returns one. A failure here is recorded, and the caller still gets its movie.
    EXPECT_EQ(movie->ShowAt(0), ResultOK);
    return movie;
  }

  static bool Characteristic(const SpriteMovie& movie, FourCharTag tag) {
    // A call that fails or writes nothing reads as false, with the failure recorded by the EXPECT
    // below.
    bool has = false;
    EXPECT_EQ(host::Call(movie.Handler(), kReportsCharacteristic, tag, &has), ResultOK);
    return has;
  }
};

TEST_F(SpriteShell, PropertiesCompareByValueWithAbsentAtomsAsTheirDefaults) {
  // Any nonzero byte counts as a set flag, so 0xFF must be as good as 1.
  const std::vector<StoredAtom> flags_as_ff = {Leaf(104, 1, {0xFF}), Leaf(105, 1, {0xFF}),
                                               Leaf(106, 1, {0xFF})};
  // What a track takes for atoms that it lacks. The flags do not share one default: 104 and 105
  // are clear, while 106 is set. The frequency in 107 defaults to all ones, not to 0.
  const std::vector<StoredAtom> defaults = {Leaf(101, 1, BigEndian16({0, 0, 0})),
                                            Leaf(102, 1, BigEndian16({0})),
                                            Leaf(104, 1, {0}),
                                            Leaf(105, 1, {0}),
                                            Leaf(106, 1, {1}),
                                            Leaf(107, 1, BigEndian32({0xFFFFFFFF}))};
  const struct {
    const char* name;
    std::vector<StoredAtom> ours, theirs;
    bool equal;
  } cases[] = {
      {"the same flags, set by a byte other than 1", flags_as_ff, flags_as_ff, true},
      {"no atoms against the defaults written out", {}, defaults, true},
      {"only the idle frequency differs", {}, {Leaf(107, 1, BigEndian32({30}))}, false},
      {"only the background's blue differs", {}, {Leaf(101, 1, BigEndian16({0, 0, 1}))}, false},
      {"only the requested depth differs", {}, {Leaf(102, 1, BigEndian16({8}))}, false},
      {"a set flag against a cleared one", flags_as_ff, defaults, false},
  };
  for (const auto& test : cases) {
    const auto ours = Track(test.ours);
    const auto theirs = Track(test.theirs);
    // Starts as the wrong answer, so a call that returns ResultOK without writing its result fails
    // the test.
    bool equal = !test.equal;
    // The comparison is asked of one track's handler and given the other track's media, so both
    // movies must be alive here.
    EXPECT_EQ(host::Call(ours->Handler(), kCompareProperties, &equal, host::TrackMedia(theirs->SpriteTrack()),
                         Slot{0}),
              ResultOK)
        << test.name;
    EXPECT_EQ(equal, test.equal) << test.name;
  }
}

TEST_F(SpriteShell, OnlyATrackWithActionsAnswersForItsKeyFramesEditing) {
  const auto plain = Track({});
  // The answer of a track without actions is the baseline for the last two cases. Its value is not
  // asserted, since the test needs only that they match it.
  const bool delegate_answer = Characteristic(*plain, "keyf"_tag);
  EXPECT_FALSE(Characteristic(*plain, "actn"_tag));

  // Atom 105 turns actions on and "kedt" allows editing. Both must be set before the track gives
  // its own answer to "keyf".
  const auto wired = Track({Leaf(105, 1, {1}), Leaf("kedt"_tag, 1, {1})});
  EXPECT_TRUE(Characteristic(*wired, "actn"_tag));
  EXPECT_TRUE(Characteristic(*wired, "keyf"_tag));

  const auto without_actions = Track({Leaf("kedt"_tag, 1, {1})});
  EXPECT_EQ(Characteristic(*without_actions, "keyf"_tag), delegate_answer);
  // A cleared "kedt" does not mean a plain no: the question falls through to the same answer as
  // for a track without actions.
  const auto cleared = Track({Leaf(105, 1, {1}), Leaf("kedt"_tag, 1, {0})});
  EXPECT_EQ(Characteristic(*cleared, "keyf"_tag), delegate_answer);
}

TEST_F(SpriteShell, AHiddenTrackAddsItsFlagToTheDrawingFlags) {
  // kOther stands for flags already set by the caller. They must survive, so a hidden track gives
  // 0x10 | 2 = 0x12 and a visible one leaves 0x10.
  constexpr uint32_t kOther = 0x10, kNotVisible = 2;
  for (const auto& [visible, expected] : {std::pair{1, kOther}, std::pair{0, kOther | kNotVisible}}) {
    const auto movie = Track({Leaf(106, 1, {static_cast<uint8_t>(visible)})});
    uint32_t flags = kOther;
    EXPECT_EQ(host::Call(movie->Handler(), kGetDrawingFlags, &flags), ResultOK);
    EXPECT_EQ(flags, expected) << "visible " << visible;
  }
}

TEST_F(SpriteShell, TellsTheHostItsCapabilitiesAndWhetherTheTrackHasActions) {
  for (const bool actions : {false, true}) {
    const auto movie = Track(actions ? std::vector{Leaf(105, 1, {1})} : std::vector<StoredAtom>{});
    uint32_t capabilities = 0;
    EXPECT_EQ(host::Call(movie->Handler(), host::GenericMediaCalls::kReportCapabilities, &capabilities),
              ResultOK);
    // The capabilities are the same with and without actions. The difference shows in the track's
    // settings, checked next.
    EXPECT_EQ(capabilities, 1227u);
    EXPECT_EQ(host::SettingsOf(movie->SpriteTrack()).flags & kTrackHasActions,
              actions ? uint32_t{kTrackHasActions} : 0u);
  }
}

TEST_F(SpriteShell, NamesItsMediaNumbersItAndReportsThroughAnyPointer) {
  const auto movie = Track({});
  uint8_t name[256] = {};
  // Neither 0 nor a likely count, so the 0 expected below must have been written by the call.
  int32_t number = -1;
  ASSERT_EQ(host::Call(movie->Handler(), kReportName, name, 0u, &number), ResultOK);
  // The name is a Pascal string: name[0] holds the length, here 6, and the characters follow
  // without a terminator.
  EXPECT_EQ(std::string(name + 1, name + 1 + name[0]), "Sprite");
  EXPECT_EQ(number, 0);
  EXPECT_EQ(host::Call(movie->Handler(), kReportStatus, static_cast<int32_t*>(nullptr)), ResultOK);
}

// A description of 28 bytes whose size field says `size`, with the big-endian values 1, 2 and 3 at bytes 16,
// 20 and 24.
Bytes Description(uint32_t size) {
  Bytes bytes(28, 0);
  // The size is stored in the machine's own byte order, unlike the three fields after it.
  std::memcpy(bytes.data(), &size, sizeof size);
  // The + 3 reaches the lowest byte of a big-endian field: field 1 starts at byte 20, so its value
  // 2 goes to byte 23.
  for (uint8_t field = 0; field < 3; ++field) bytes[16 + field * 4 + 3] = static_cast<uint8_t>(field + 1);
  return bytes;
}

TEST_F(SpriteShell, FlippingADescriptionSwapsTheFieldsItsSizeCovers) {
  const struct {
    uint32_t size;
    // A field is flipped only if the size covers all four of its bytes. The third takes bytes 24
    // to 27, so size 27 flips two fields and 28 flips three.
    int flipped;  // Fields, from byte 16.
  } cases[] = {{16, 0}, {20, 1}, {27, 2}, {28, 3}};
  const auto movie = Track({});
  // Both calls start from the same big-endian bytes and must give the same result, since swapping
  // bytes is its own inverse.
  for (const auto& [call, name] :
       {std::pair{kFlipSampleDescription, "flip"}, std::pair{kFlipSampleDescriptionBack, "flip back"}}) {
    for (const auto& [size, flipped] : cases) {
      const host::UniqueBlock<> block = host::BlockOf(Description(size));
      ASSERT_EQ(host::Call(movie->Handler(), call, block.get()), ResultOK);
      Bytes expected = Description(size);
      for (int field = 0; field < flipped; ++field) {
        const uint32_t native = static_cast<uint32_t>(field + 1);
        std::memcpy(expected.data() + 16 + field * 4, &native, sizeof native);
      }
      // All 28 bytes are compared, so the size field, bytes 4 to 15 and the fields beyond the size
      // must come through unchanged.
      EXPECT_EQ(Bytes(*block, *block + 28), expected) << name << ", size " << size;
    }
  }
}

}  // namespace
}  // namespace ferrolink::test
