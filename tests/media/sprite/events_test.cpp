// Sprite events: the actions that a track answers with, button behaviours, and the events it queues.
#include <gmock/gmock.h>

#include "host/memory/memory.h"
#include "host/system/ticks.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"

namespace ferrolink::test {
namespace {

using host::BigEndian16, host::BigEndian32, host::Leaf, host::Parent;
using namespace MediaHandlerCalls;
using testing::ElementsAre, testing::Pair;

constexpr TimeValue kStep = 100;
constexpr uint32_t kSetImage = 3073;

// The image indexes of the image actions in an answer, and the codes of all its actions.
struct Answer {
  ResultCode result = ResultOK;
  bool has_container = false;
  std::vector<uint32_t> codes;
  std::vector<uint16_t> images;
  std::vector<FourCharTag> other;  // Children of the answer's atom that are not actions.
};

class SpriteEvents : public testing::Test {
 protected:
  void SetUp() override {
    StartHost();
    const StoredAtom click_actions =
        Parent("evnt"_tag, "clik"_tag,
               {Parent("indx"_tag, 2, {Leaf("two "_tag, 1)}), Parent("othr"_tag, 1, {Leaf("any "_tag, 1)})});
    const std::vector<StoredAtom> images = {SolidImage(1, 1, 0), SolidImage(1, 1, 0), SolidImage(1, 1, 0),
                                            SolidImage(1, 1, 0), SolidImage(1, 1, 0)};
    movie_.AddKeyFrame(
        KeyFrame({SpriteAtom(3, {.visible = true, .image = 1}),
                  SpriteAtom(4, {.visible = true,
                                 .image = 1,
                                 .more = {Parent("beha"_tag, 1,
                                                 {Leaf("imag"_tag, 1, BigEndian32({1, 2, 3, 4})),
                                                  Leaf("crsr"_tag, 1, BigEndian32({10, 20, -1, 40})),
                                                  Leaf("sstr"_tag, 1, BigEndian32({-1, 200, 300, -1}))})}}),
                  SpriteAtom(7, {.image = 5, .more = {click_actions}}),
                  SpriteAtom(8, {.image = 2, .more = {Leaf(8, 1, BigEndian32({7}))}}),
                  SpriteAtom(9, {.image = 5, .more = {Leaf(8, 1, BigEndian32({7}))}})},
                 images,
                 {Parent("evnt"_tag, "xtra"_tag, {Leaf("no  "_tag, 1)}),
                  Parent("evnt"_tag, "list"_tag, {Leaf("yes "_tag, 1)})}),
        kStep);
    // Its own click actions for sprite 7, and list actions of its own.
    movie_.AddOverride(
        host::StoredContainer({Parent("sprt"_tag, 7, {Parent("evnt"_tag, "clik"_tag, {Leaf("ovr "_tag, 1)})}),
                               Parent("evnt"_tag, "list"_tag, {Leaf("ovrl"_tag, 1)})}),
        kStep);
    movie_.PlaceSamples();
    ASSERT_EQ(movie_.ShowAt(0), ResultOK);
  }

  Answer Event(FourCharTag type, uint32_t sprite) {
    SpriteEventRecord event = {};
    event.type = type;
    AtomContainer container = nullptr;
    AtomRef atom = kNoAtom;
    Answer answer;
    answer.result = host::Call(movie_.Handler(), kGetActionsForEvent, &event, sprite, &container, &atom);
    const host::UniqueAtomContainer owned(container);
    answer.has_container = container != nullptr;
    const AtomRef parent = atom == kNoAtom ? kRootAtom : atom;
    for (AtomRef child = kNoAtom; container;) {
      host::NextChildAtomAnyType(container, parent, child, &child);
      if (child == kNoAtom) break;
      FourCharTag child_type = 0;
      host::AtomTypeAndId(container, child, &child_type, nullptr);
      if (child_type != "actn"_tag) {
        answer.other.push_back(child_type);
        continue;
      }
      const AtomRef which = host::LocateChildAtomByIndex(container, child, "whic"_tag, 1, nullptr);
      const Bytes code = AtomData(container, which);
      answer.codes.push_back(LoadBig32(code.data()));
      if (answer.codes.back() != kSetImage) continue;
      const Bytes image =
          AtomData(container, host::LocateChildAtomByIndex(container, child, "parm"_tag, 1, nullptr));
      answer.images.push_back(LoadBig16(image.data()));
    }
    // Answers without behaviours are the sample's atoms themselves.
    if (atom != kNoAtom && answer.codes.empty()) {
      FourCharTag type_of_atom = 0;
      host::AtomTypeAndId(container, atom, &type_of_atom, nullptr);
      answer.other.insert(answer.other.begin(), type_of_atom);
    }
    return answer;
  }

  const host::StrictMemory strict_;
  SpriteMovie movie_{4, 4};
};

TEST_F(SpriteEvents, AButtonGoesThroughItsFourStates) {
  EXPECT_THAT(Event("entr"_tag, 4).images, ElementsAre(2));
  EXPECT_THAT(Event("clik"_tag, 4).images, ElementsAre(3));
  EXPECT_THAT(Event("exit"_tag, 4).images, ElementsAre(4));
  EXPECT_THAT(Event("cend"_tag, 4).images, ElementsAre(1));
  // Released inside, a pressed button does nothing.
  Event("entr"_tag, 4);
  Event("clik"_tag, 4);
  const Answer released = Event("cend"_tag, 4);
  EXPECT_TRUE(released.has_container);
  EXPECT_THAT(released.codes, ElementsAre());
  // Keys are not for buttons.
  EXPECT_FALSE(Event("key "_tag, 4).has_container);
}

// Sprite 4's values by state: images (1, 2, 3, 4), cursors (10, 20, -1, 40), status texts (-1, 200, 300, -1).
// Each action is inserted first, so they stand in the reverse of the order in which they are added.
TEST_F(SpriteEvents, ATriggerActsAsInsideAndEnteringWhilePressedAsInsideAndPressed) {
  constexpr uint32_t kSetCursor = 2054, kStatusText = 6153;
  const Answer triggered = Event("trig"_tag, 4);
  EXPECT_THAT(triggered.codes, ElementsAre(kStatusText, kSetCursor, kSetImage));
  EXPECT_THAT(triggered.images, ElementsAre(2));
  Event("clik"_tag, 4);
  Event("exit"_tag, 4);
  const Answer entered = Event("entr"_tag, 4);
  EXPECT_THAT(entered.codes, ElementsAre(kStatusText, kSetImage));
  EXPECT_THAT(entered.images, ElementsAre(3));
}

std::string Children(AtomContainer container, AtomRef atom);

// An atom as its type, then its data in hex or its children in brackets.
std::string Node(AtomContainer container, AtomRef atom) {
  FourCharTag type = 0;
  host::AtomTypeAndId(container, atom, &type, nullptr);
  std::string node =
      type == 3079 ? "3079" : std::string{char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
  const std::string below = Children(container, atom);
  if (!below.empty()) return node + "(" + below + ")";
  node += "=";
  for (const uint8_t byte : AtomData(container, atom)) {
    node += "0123456789abcdef"[byte >> 4];
    node += "0123456789abcdef"[byte & 15];
  }
  return node;
}

std::vector<std::string> ChildNodes(AtomContainer container, AtomRef atom) {
  std::vector<std::string> nodes;
  for (AtomRef child = kNoAtom;;) {
    host::NextChildAtomAnyType(container, atom, child, &child);
    if (child == kNoAtom) return nodes;
    nodes.push_back(Node(container, child));
  }
}

std::string Children(AtomContainer container, AtomRef atom) {
  std::string joined;
  for (const std::string& node : ChildNodes(container, atom)) joined += (joined.empty() ? "" : " ") + node;
  return joined;
}

TEST_F(SpriteEvents, ButtonActionsHoldTheirValuesInTheLayoutOfTheirKind) {
  const std::string image_2 = "actn(whic=00000c01 parm=0002)", image_3 = "actn(whic=00000c01 parm=0003)";
  const std::string cursor_20 = "actn(whic=00000806 parm=00000014)";
  const std::string status_200 = "actn(whic=00001809 parm(3079(parm=000000c8)) parm=00000002)";
  const std::string status_300 = "actn(whic=00001809 parm(3079(parm=0000012c)) parm=00000002)";
  const struct {
    FourCharTag type;
    std::vector<std::string> actions;  // A value of -1 gives no action.
  } cases[] = {{"entr"_tag, {image_2, cursor_20, status_200}}, {"clik"_tag, {image_3, status_300}}};
  for (const auto& [type, expected] : cases) {
    SpriteEventRecord event = {};
    event.type = type;
    AtomContainer container = nullptr;
    AtomRef atom = kNoAtom;
    ASSERT_EQ(host::Call(movie_.Handler(), kGetActionsForEvent, &event, 4u, &container, &atom), ResultOK);
    const host::UniqueAtomContainer owned(container);
    // The sprite has no actions of its own, so the behaviours' stand at the root.
    EXPECT_THAT(ChildNodes(container, kRootAtom), testing::UnorderedElementsAreArray(expected));
  }
}

TEST_F(SpriteEvents, WhileAnotherSpriteIsPressedAButtonGetsNoActions) {
  Event("clik"_tag, 3);
  EXPECT_FALSE(Event("entr"_tag, 4).has_container);
  Event("cend"_tag, 3);
  EXPECT_THAT(Event("entr"_tag, 4).images, ElementsAre(2));
}

TEST_F(SpriteEvents, AHandlingSpriteAnswersWithActionsChosenByTheImageOfTheSpriteHit) {
  EXPECT_THAT(Event("clik"_tag, 8).other, ElementsAre("indx"_tag, "two "_tag));
  EXPECT_THAT(Event("clik"_tag, 9).other, ElementsAre("othr"_tag, "any "_tag));
  EXPECT_FALSE(Event("clik"_tag, 3).has_container);  // It has no actions of its own.
  EXPECT_FALSE(Event("clik"_tag, 99).has_container);
  // A handling ID that names no sprite gives no actions, not even a button's.
  ASSERT_EQ(host::Call(movie_.Handler(), SpriteTrackCalls::kSetProperty, 4u, 8u, Slot{99}), ResultOK);
  EXPECT_FALSE(Event("clik"_tag, 4).has_container);
  SpriteEventRecord event = {};
  AtomContainer container = nullptr;
  EXPECT_EQ(host::Call(movie_.Handler(), kGetActionsForEvent, &event, 3u, &container, nullptr),
            ErrBadParameter);
}

TEST_F(SpriteEvents, IdleEventsReachTheCallbackOncePerSprite) {
  static std::vector<std::pair<uint32_t, FourCharTag>> heard;
  heard.clear();
  const ActionsCallbackProc callback = [](Slot, Track, uint32_t target, SpriteEventRecord* event) {
    heard.emplace_back(target, event->type);
  };
  ASSERT_EQ(host::Call(movie_.Handler(), kAssignActionsCallback, callback, Slot{0}), ResultOK);
  const uint32_t every_tick = 0;
  ASSERT_EQ(host::Call(movie_.Handler(), kWritePublicInfo, "idfq"_tag, &every_tick, 4u), ResultOK);
  // An idle call without events queues none.
  uint32_t out = 0;
  ASSERT_EQ(host::Call(movie_.Handler(), MediaHandlerCalls::kIdle, TimeValue{0}, 0x1000u, &out, nullptr),
            ResultOK);
  ASSERT_EQ(host::Call(movie_.Handler(), kRunQueuedEvents), ResultOK);
  EXPECT_THAT(heard, ElementsAre());
  ASSERT_EQ(movie_.ShowAt(1), ResultOK);  // The movie runs the queued events.
  EXPECT_THAT(heard, ElementsAre(Pair(3, "idle"_tag), Pair(4, "idle"_tag), Pair(7, "idle"_tag),
                                 Pair(8, "idle"_tag), Pair(9, "idle"_tag)));
  heard.clear();
  const uint32_t none = 0xFFFFFFFF;
  ASSERT_EQ(host::Call(movie_.Handler(), kWritePublicInfo, "idfq"_tag, &none, 4u), ResultOK);
  ASSERT_EQ(movie_.ShowAt(2), ResultOK);
  EXPECT_THAT(heard, ElementsAre());
  uint32_t size = 4, frequency = 0;
  EXPECT_EQ(host::Call(movie_.Handler(), kReadPublicInfo, "idfq"_tag, &frequency, &size), ResultOK);
  EXPECT_EQ(frequency, none);
  EXPECT_EQ(host::Call(movie_.Handler(), kReadPublicInfo, "what"_tag, &frequency, &size),
            ErrUnsupportedInfoSelector);
  EXPECT_EQ(host::Call(movie_.Handler(), kWritePublicInfo, "idfq"_tag, &none, 8u), ErrBadParameter);
  uint64_t wide = 0;
  size = 8;
  EXPECT_EQ(host::Call(movie_.Handler(), kReadPublicInfo, "idfq"_tag, &wide, &size), ErrBadParameter);
}

TEST_F(SpriteEvents, ListActionsAreTheTracksEventAtomOfThatId) {
  EXPECT_THAT(Event("list"_tag, 0).other, ElementsAre("evnt"_tag, "yes "_tag));
}

// While an override sample is current, its actions come before the key frame's, for the sprites whose events
// sprite 7 handles too.
TEST_F(SpriteEvents, AnOverrideSamplesActionsComeBeforeTheKeyFrames) {
  ASSERT_EQ(movie_.ShowAt(150), ResultOK);
  EXPECT_THAT(Event("clik"_tag, 7).other, ElementsAre("evnt"_tag, "ovr "_tag));
  EXPECT_THAT(Event("list"_tag, 0).other, ElementsAre("evnt"_tag, "ovrl"_tag));
  EXPECT_THAT(Event("clik"_tag, 8).other, ElementsAre("evnt"_tag, "ovr "_tag));
}

// Idle events of sprite 3, which has its share of each.
TEST_F(SpriteEvents, ANewIdleFrequencyCountsFromTheLastIdleEvent) {
  static int heard = 0;
  heard = 0;
  const ActionsCallbackProc callback = [](Slot, Track, uint32_t target, SpriteEventRecord* event) {
    if (target == 3 && event->type == "idle"_tag) ++heard;
  };
  ASSERT_EQ(host::Call(movie_.Handler(), kAssignActionsCallback, callback, Slot{0}), ResultOK);
  host::DrivenTicks ticks(1000);
  const auto frequency = [&](uint32_t value) {
    ASSERT_EQ(host::Call(movie_.Handler(), kWritePublicInfo, "idfq"_tag, &value, 4u), ResultOK);
  };
  TimeValue time = 0;
  const auto idle_after = [&](uint32_t elapsed) {
    ticks.Advance(elapsed);
    EXPECT_EQ(movie_.ShowAt(++time), ResultOK);
    return heard;
  };
  frequency(10);
  EXPECT_EQ(idle_after(0), 1);  // Due at once, then at 1010.
  ticks.Advance(4);
  frequency(6);  // 4 of its 6 ticks since the last: due at 1006.
  EXPECT_EQ(idle_after(0), 1);
  EXPECT_EQ(idle_after(2), 2);
  ticks.Advance(4);
  frequency(3);  // Already 4 ticks since the last: due at once.
  EXPECT_EQ(idle_after(0), 3);
}

// Samples 1 and 2 have frame actions, sample 3 none.
TEST(SpriteFrameEvents, DeferredFrameEventsComeWhenTheHintClearsOnlyIfTheirSampleIsStillCurrent) {
  StartHost();
  const host::StrictMemory strict;
  SpriteMovie movie(1, 1);
  const StoredAtom frame_actions = Parent("fram"_tag, 1, {Leaf("actn"_tag, 1)});
  movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true})}, {}, {frame_actions}), kStep);
  movie.AddOverride(host::StoredContainer({frame_actions}), kStep);
  movie.AddOverride(host::StoredContainer({SpriteAtom(1, {.visible = false})}), kStep);
  movie.PlaceSamples();
  static std::vector<FourCharTag> heard;
  heard.clear();
  const ActionsCallbackProc callback = [](Slot, Track, uint32_t, SpriteEventRecord* event) {
    if (event->type == "fram"_tag) heard.push_back(event->type);
  };
  const ComponentInstance handler = movie.Handler();
  ASSERT_EQ(host::Call(handler, kAssignActionsCallback, callback, Slot{0}), ResultOK);
  const auto hints = [&](uint32_t value) { ASSERT_EQ(host::Call(handler, kAssignHints, value), ResultOK); };

  hints(0x1);
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  hints(0x1);  // No change of the bit: still deferred.
  ASSERT_EQ(movie.ShowAt(1), ResultOK);
  EXPECT_TRUE(heard.empty());
  hints(0);  // The key frame is still current.
  ASSERT_EQ(movie.ShowAt(2), ResultOK);
  EXPECT_EQ(heard.size(), 1u);

  ASSERT_EQ(movie.ShowAt(kStep), ResultOK);  // Not deferred now.
  EXPECT_EQ(heard.size(), 2u);
  hints(0x1);
  ASSERT_EQ(movie.ShowAt(0), ResultOK);  // Deferred again, then left for a sample without frame actions.
  ASSERT_EQ(movie.ShowAt(2 * kStep), ResultOK);
  hints(0);
  ASSERT_EQ(movie.ShowAt(2 * kStep + 1), ResultOK);
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace ferrolink::test
