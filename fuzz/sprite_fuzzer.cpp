// Plays a sprite track of one key frame and one override sample, seeks back, asks for the actions of
// events and reads the variables. An input is the format byte, the key frame's size as a big-endian u16,
// the key frame, then the override sample.
#include "fuzz/harness.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"

using namespace ferrolink;

namespace {

constexpr TimeValue kStep = 100;
constexpr FourCharTag kEvents[] = {"entr"_tag, "clik"_tag, "exit"_tag, "cend"_tag,
                                   "trig"_tag, "key "_tag, "fram"_tag, "list"_tag};
constexpr uint32_t kDrawModeProperty = 6, kActionHandlerProperty = 8;

void AskForActions(ComponentInstance handler, uint32_t sprite) {
  for (const FourCharTag type : kEvents) {
    SpriteEventRecord event = {};
    event.type = type;
    AtomContainer container = nullptr;
    AtomRef atom = kNoAtom;
    host::Call(handler, MediaHandlerCalls::kGetActionsForEvent, &event, sprite, &container, &atom);
    if (container) host::DestroyAtomContainer(container);
  }
}

// Reads the key frame's variables 1 to 3 as numbers and as text.
void ReadVariables(ComponentInstance handler) {
  for (uint32_t variable = 1; variable <= 3; ++variable) {
    float number = 0;
    host::Call(handler, SpriteTrackCalls::kGetVariable, variable, &number);
    Handle text = nullptr;
    host::Call(handler, SpriteTrackCalls::kGetStringVariable, variable, &text);
    const host::UniqueBlock<> owned(text);
  }
}

}  // namespace

void FuzzOne(std::span<const uint8_t> input) {
  if (input.size() < 3) return;
  const uint32_t format = input[0] & 1 ? test::kAgainstPrevious : test::kAgainstKeyFrame;
  const size_t split = std::min<size_t>(LoadBig16(input.data() + 1), input.size() - 3);
  const std::span<const uint8_t> key = input.subspan(3, split), changes = input.subspan(3 + split);

  test::SpriteMovie movie(16, 12, format);
  movie.AddKeyFrame({key.begin(), key.end()}, kStep);
  movie.AddOverride({changes.begin(), changes.end()}, kStep);
  movie.AddOverride({changes.begin(), changes.end()}, kStep);
  movie.PlaceSamples();
  for (const TimeValue time : {0, 150, 250, 50}) movie.ShowAt(time);
  for (uint32_t sprite = 1; sprite <= 3; ++sprite) AskForActions(movie.Handler(), sprite);
  ReadVariables(movie.Handler());
  uint32_t hit = 0;
  host::Call(movie.Handler(), SpriteTrackCalls::kProbeSprites, 0u, Point16{4, 4}, &hit);
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  using host::BigEndian16, host::BigEndian32, host::Leaf, host::Parent, host::StoredAtom;
  const host::Argb red = host::MakeArgb(255, 0, 0);
  const StoredAtom button = Parent("beha"_tag, 1, {Leaf("imag"_tag, 1, BigEndian32({1, 2, 1, -1}))});
  const StoredAtom actions = Parent("evnt"_tag, "clik"_tag, {Parent("indx"_tag, 2, {Leaf("actn"_tag, 1)})});
  const StoredAtom variables =
      Parent("vars"_tag, 1,
             {Leaf("flov"_tag, 1, BigEndian32({0x40000000})), Leaf("strv"_tag, 2, {'4', '2', 0}),
              Leaf("strv"_tag, 3, {'-', '0', '.', '2', '5', 0})});
  // A sprite drawn blended that hands its events to a button, whose every state names an image, a cursor
  // and a status text, and whose other actions answer the rest.
  const StoredAtom behaviours =
      Parent("beha"_tag, 1,
             {Leaf("imag"_tag, 1, BigEndian32({1, 2, 2, 1})), Leaf("crsr"_tag, 1, BigEndian32({4, 5, -1, 6})),
              Leaf("sstr"_tag, 1, BigEndian32({1, -1, 2, 3}))});
  const StoredAtom blended =
      Leaf(kDrawModeProperty, 1, test::ByteWriter().Big32(0x20).Big16(0x8000).Big16(0x4000).Big16(0x2000));
  const StoredAtom other_actions =
      Parent("evnt"_tag, "entr"_tag, {Parent("othr"_tag, 1, {Leaf("actn"_tag, 1)})});
  const StoredAtom registered = test::SolidImage(
      2, 3, red,
      {Leaf("imrg"_tag, 1, BigEndian32({0x10000, 0x8000})), Leaf("imgr"_tag, 1, BigEndian32({1}))});
  const std::vector<test::Bytes> keys = {
      test::KeyFrame(
          {test::SpriteAtom(1, {.matrix = test::Translation(2, 2), .visible = true, .image = 1}),
           test::SpriteAtom(2, {.visible = true, .layer = 32767, .image = 2, .more = {button}})},
          {test::SolidImage(3, 2, red), test::SolidImage(4, 4, 0, {Leaf("defi"_tag, 1, BigEndian16({1}))})}),
      host::StoredContainer(
          {test::SpriteAtom(1, {.visible = true, .image = 1, .more = {actions}}),
           Parent("dflt"_tag, 1, {Parent("imct"_tag, 1, {test::SolidImage(2, 2, red)}), variables}),
           Parent("fram"_tag, 1, {Leaf("actn"_tag, 1)}), Leaf("Wrld"_tag, 1)}),
      test::KeyFrame(
          {test::SpriteAtom(1, {.visible = true,
                                .image = 1,
                                .more = {blended, Leaf(kActionHandlerProperty, 1, BigEndian32({2}))}}),
           test::SpriteAtom(2, {.visible = true, .image = 2, .more = {behaviours, other_actions}})},
          {registered, test::SolidImage(1, 1, red)}),
  };
  const test::Bytes changes = host::StoredContainer(
      {test::SpriteAtom(1, {.matrix = test::Translation(5, 1), .layer = 3, .image = 2}),
       test::SpriteAtom(2, {.visible = false, .more = {Leaf(6, 1, BigEndian32({36, 0x12340000}))}})});
  std::vector<test::Bytes> seeds;
  for (const test::Bytes& key : keys) {
    for (const uint8_t format : {0, 1}) {
      test::ByteWriter seed;
      seed.Byte(format).Big16(static_cast<uint32_t>(key.size())).Add(key).Add(changes);
      seeds.push_back(seed);
    }
  }
  return seeds;
}
