// The sprite track's own calls: properties held against the samples, sprites added at run time, variables.
#include <gmock/gmock.h>

#include "host/memory/memory.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"

namespace ferrolink::test {
namespace {

using host::BigEndian16, host::BigEndian32, host::Leaf, host::Parent;
using namespace SpriteTrackCalls;

constexpr TimeValue kStep = 100;
constexpr host::Argb kRed = host::MakeArgb(255, 0, 0);

class SpriteTrackCalls : public testing::Test {
 protected:
  void SetUp() override {
    StartHost();
    const StoredAtom image =
        SolidImage(2, 2, kRed, {Leaf("imrg"_tag, 1, BigEndian32({kFixedOne, kFixedOne}))});
    const StoredAtom variables = Parent(
        "vars"_tag, 1, {Leaf("strv"_tag, 5, {'1', '2', '.', '5', 0}), Leaf("strv"_tag, 6, {'a', 'b', 0})});
    movie_.AddKeyFrame(
        host::StoredContainer({SpriteAtom(1, {.visible = true, .image = 1}),
                               SpriteAtom(3, {.visible = true, .image = 1}),
                               Parent("dflt"_tag, 1, {Parent("imct"_tag, 1, {image}), variables})}),
        kStep);
    movie_.AddOverride(host::StoredContainer({SpriteAtom(1, {.matrix = Translation(4, 4), .visible = true})}),
                       kStep);
    movie_.PlaceSamples();
    ASSERT_EQ(movie_.ShowAt(0), ResultOK);
  }

  ComponentInstance Handler() const { return movie_.Handler(); }

  bool RedAt(int x, int y) const { return (movie_.At(x, y) | host::kOpaque) == kRed; }

  std::string Text(uint32_t variable) {
    Handle text = nullptr;
    if (host::Call(Handler(), kGetStringVariable, variable, &text) != ResultOK) return "(failed)";
    const host::UniqueBlock<> owned(text);
    const std::span<const uint8_t> bytes = host::BytesOf(text);
    return std::string(bytes.begin(), bytes.end());
  }

  const host::StrictMemory strict_;
  SpriteMovie movie_{8, 8};
};

TEST_F(SpriteTrackCalls, APropertySetByACallIsHeldAgainstTheSamples) {
  const Matrix3x3 matrix = Translation(3, 2);
  ASSERT_EQ(host::Call(Handler(), kSetProperty, 1u, 1u, ToSlot(&matrix)), ResultOK);
  ASSERT_EQ(host::Call(Handler(), kSetProperty, 3u, 4u, Slot{0}), ResultOK);
  ASSERT_EQ(movie_.ShowAt(150), ResultOK);  // The override sample moves sprite 1, in vain.
  // The registration point (1, 1) lies at the sprite's origin.
  EXPECT_TRUE(RedAt(2, 1) && RedAt(3, 2));
  EXPECT_FALSE(RedAt(4, 4) || RedAt(0, 0));  // Sprite 3 stays hidden.
  Matrix3x3 given = {};
  ASSERT_EQ(host::Call(Handler(), kGetProperty, 1u, 1u, static_cast<void*>(&given)), ResultOK);
  EXPECT_EQ(given, matrix);

  ASSERT_EQ(host::Call(Handler(), kSetProperty, 1u, 8u, Slot{0x12345678}), ResultOK);
  uint32_t handler = 0;
  ASSERT_EQ(host::Call(Handler(), kGetProperty, 1u, 8u, static_cast<void*>(&handler)), ResultOK);
  EXPECT_EQ(handler, 0x12345678u);
  EXPECT_EQ(host::Call(Handler(), kSetProperty, 2u, 4u, Slot{1}), ErrUnknownSpriteID);
  EXPECT_EQ(host::Call(Handler(), kSetProperty, 1u, 77u, Slot{1}), ErrBadParameter);
}

TEST_F(SpriteTrackCalls, AddedSpritesTakeFreeIdsAndGoAway) {
  NewSpriteRecord record = {.id = 0, .image = 1, .matrix = Translation(6, 6), .visible = 1};
  ASSERT_EQ(host::Call(Handler(), kAddNewSprite, &record), ResultOK);
  uint16_t count = 0;
  host::Call(Handler(), kGetSpriteCount, &count);
  EXPECT_EQ(count, 3);
  uint32_t id = 0;
  ASSERT_EQ(host::Call(Handler(), kGetSpriteIDFromIndex, int16_t{3}, &id), ResultOK);
  EXPECT_EQ(id, 4u);  // 3, the count plus one, is taken.
  record.id = 3;
  EXPECT_EQ(host::Call(Handler(), kAddNewSprite, &record), ErrDuplicateSpriteID);
  ASSERT_EQ(movie_.ShowAt(1), ResultOK);
  EXPECT_TRUE(RedAt(5, 5) && RedAt(6, 6));

  uint32_t hit = 0;
  ASSERT_EQ(host::Call(Handler(), kProbeSprites, 0u, Point16{5, 6}, &hit), ResultOK);
  EXPECT_EQ(hit, 4u);
  ASSERT_EQ(host::Call(Handler(), kRemoveSprite, 4u), ResultOK);
  EXPECT_EQ(host::Call(Handler(), kRemoveSprite, 4u), ErrInvalidSprite);
  ASSERT_EQ(host::Call(Handler(), kProbeSprites, 0u, Point16{5, 6}, &hit), ResultOK);
  EXPECT_EQ(hit, 0u);
}

TEST_F(SpriteTrackCalls, VariablesReadAsEitherKind) {
  float value = 0;
  EXPECT_EQ(host::Call(Handler(), kGetVariable, 5u, &value), ResultOK);
  EXPECT_EQ(value, 12.5f);
  EXPECT_EQ(host::Call(Handler(), kGetVariable, 6u, &value), ResultOK);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(host::Call(Handler(), kGetVariable, 9u, &value), ErrAtomNotFound);
  for (const auto& [number, text] : std::vector<std::pair<float, std::string>>{
           {2.0f, "2"}, {2.5f, "2.500"}, {-0.25f, "-0.250"}, {-7.0f, "-7"}}) {
    ASSERT_EQ(host::Call(Handler(), kSetVariable, 6u, static_cast<const float*>(&number)), ResultOK);
    EXPECT_EQ(Text(6), text + '\0') << number;
  }
  ASSERT_EQ(host::Call(Handler(), kSetStringVariable, 6u, "hello"), ResultOK);
  EXPECT_EQ(Text(6), std::string("hello") + '\0');
  EXPECT_EQ(Text(5), std::string("12.5") + '\0');
  EXPECT_EQ(host::Call(Handler(), kSetVariable, 0u, static_cast<const float*>(&value)), ErrBadParameter);
}

}  // namespace
}  // namespace ferrolink::test
