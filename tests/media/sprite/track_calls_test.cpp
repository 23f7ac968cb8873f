// The sprite track's own calls: properties held against the samples, sprites added at run time, variables.
#include <gmock/gmock.h>

#include "host/memory/memory.h"
#include "tests/support/host.h"
#include "tests/support/sprites.h"

namespace ferrolink::test {
namespace {

using host::BigEndian16, host::BigEndian32, host::Leaf, host::Parent;
using namespace SpriteTrackCalls;

// The key frame covers times 0 to 99 and the override sample 100 to 199. Showing 0 or 1 therefore
// gives the first, and 150 the second.
constexpr TimeValue kStep = 100;
constexpr host::Argb kRed = host::MakeArgb(255, 0, 0);
// A Pascal string, whose first byte is its length.
const Bytes kThree = {5, 't', 'h', 'r', 'e', 'e'};  // Sprite 3's name.

// The shared movie has sprites 1 and 3, both showing the one red image, then an override that
// moves sprite 1. The gap at ID 2 serves as the unknown sprite, and it keeps IDs and indexes
// apart: sprite 3 has index 2.
class SpriteTrackCalls : public testing::Test {
 protected:
  void SetUp() override {
    StartHost();
    // The registration point (1, 1) is the pixel of the image that lands on a sprite's position.
    // The 2 by 2 image of a sprite at (x, y) thus covers x - 1 to x and y - 1 to y, which the
    // pixel checks below rely on.
    const StoredAtom image =
        SolidImage(2, 2, kRed,
                   {Leaf("imrg"_tag, 1, BigEndian32({kFixedOne, kFixedOne})),
                    Leaf("imgr"_tag, 1, BigEndian32({7})), Leaf("name"_tag, 1, {3, 's', 'u', 'n'})});
    // Variable 5 is text that reads as a number, 6 is text that does not, and 7 is a float stored
    // as its big-endian bits.
    const StoredAtom variables =
        Parent("vars"_tag, 1,
               {Leaf("strv"_tag, 5, {'1', '2', '.', '5', 0}), Leaf("strv"_tag, 6, {'a', 'b', 0}),
                Leaf("flov"_tag, 7, BigEndian32({0x40200000}))});  // 2.5
    // Neither sprite is given a matrix, so both start at the origin and cover pixel (0, 0). A test
    // that wants this pixel clear has to move or hide both.
    movie_.AddKeyFrame(
        host::StoredContainer(
            {SpriteAtom(1, {.visible = true, .image = 1}),
             SpriteAtom(3, {.visible = true, .image = 1, .more = {Leaf("name"_tag, 1, kThree)}}),
             Parent("dflt"_tag, 1, {Parent("imct"_tag, 1, {image}), variables})}),
        kStep);
    // This sample names sprite 1 alone; sprite 3 carries on from the key frame. At (4, 4) the
    // image covers 3 to 4 both ways.
    movie_.AddOverride(host::StoredContainer({SpriteAtom(1, {.matrix = Translation(4, 4), .visible = true})}),
                       kStep);
    movie_.PlaceSamples();
    ASSERT_EQ(movie_.ShowAt(0), ResultOK);
  }

  ComponentInstance Handler() const { return movie_.Handler(); }

  // The pixel's alpha is forced to opaque first, so the test compares the colour alone.
  bool RedAt(int x, int y) const { return (movie_.At(x, y) | host::kOpaque) == kRed; }

  // The text comes back with any terminating zero that the block holds, so callers compare against
  // a string with '\0' added. A failed call gives "(failed)", which none of them expects.
  std::string Text(uint32_t variable) {
    Handle text = nullptr;
    if (host::Call(Handler(), kGetStringVariable, variable, &text) != ResultOK) return "(failed)";
    // The caller owns the block that the call hands out. The owner frees it on return, after the
    // bytes have been copied into the string.
    const host::UniqueBlock<> owned(text);
    const std::span<const uint8_t> bytes = host::BytesOf(text);
    return std::string(bytes.begin(), bytes.end());
  }

  // Members are built in order and destroyed in reverse, so this one must stay above movie_ to
  // span the movie's whole life.
  const host::StrictMemory strict_;
  SpriteMovie movie_{8, 8};
};

TEST_F(SpriteTrackCalls, APropertySetByACallIsHeldAgainstTheSamples) {
  const Matrix3x3 matrix = Translation(3, 2);
  // The matrix is too large for a slot and goes by pointer, whereas the visibility set next
  // travels in the slot itself.
  ASSERT_EQ(host::Call(Handler(), kSetProperty, 1u, 1u, ToSlot(&matrix)), ResultOK);
  ASSERT_EQ(host::Call(Handler(), kSetProperty, 3u, 4u, Slot{0}), ResultOK);
  ASSERT_EQ(movie_.ShowAt(150), ResultOK);  // The override sample moves sprite 1, in vain.
  // The registration point (1, 1) lies at the sprite's origin.
  EXPECT_TRUE(RedAt(2, 1) && RedAt(3, 2));
  // Pixel (4, 4) would be red if the override's matrix had won, and (0, 0) if sprite 3 were still
  // visible at the origin.
  EXPECT_FALSE(RedAt(4, 4) || RedAt(0, 0));  // Sprite 3 stays hidden.
  Matrix3x3 given = {};
  ASSERT_EQ(host::Call(Handler(), kGetProperty, 1u, 1u, static_cast<void*>(&given)), ResultOK);
  EXPECT_EQ(given, matrix);

  // The value is kept as given, although no sprite has this ID.
  ASSERT_EQ(host::Call(Handler(), kSetProperty, 1u, 8u, Slot{0x12345678}), ResultOK);
  uint32_t handler = 0;
  ASSERT_EQ(host::Call(Handler(), kGetProperty, 1u, 8u, static_cast<void*>(&handler)), ResultOK);
  EXPECT_EQ(handler, 0x12345678u);
  // An unknown sprite and an unknown property of a known sprite give different errors.
  EXPECT_EQ(host::Call(Handler(), kSetProperty, 2u, 4u, Slot{1}), ErrUnknownSpriteID);
  EXPECT_EQ(host::Call(Handler(), kSetProperty, 1u, 77u, Slot{1}), ErrBadParameter);
}

TEST_F(SpriteTrackCalls, AddedSpritesTakeFreeIdsAndGoAway) {
  // ID 0 asks the track to choose a free one.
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
  // Time 1 is still within the key frame, so the sprite seen here comes from the call and not from
  // a sample.
  ASSERT_EQ(movie_.ShowAt(1), ResultOK);
  EXPECT_TRUE(RedAt(5, 5) && RedAt(6, 6));

  uint32_t hit = 0;
  // Both coordinates lie within 5 to 6, the range that the sprite at (6, 6) covers.
  ASSERT_EQ(host::Call(Handler(), kProbeSprites, 0u, Point16{5, 6}, &hit), ResultOK);
  EXPECT_EQ(hit, 4u);
  int16_t short_hit = 0;
  ASSERT_EQ(host::Call(Handler(), kProbeSpritesShort, 0u, Point16{5, 6}, &short_hit), ResultOK);
  EXPECT_EQ(short_hit, 4);
  ASSERT_EQ(host::Call(Handler(), kRemoveSprite, 4u), ResultOK);
  // Removing a sprite that is already gone gives its own error, not the ErrUnknownSpriteID of the
  // property calls.
  EXPECT_EQ(host::Call(Handler(), kRemoveSprite, 4u), ErrInvalidSprite);
  ASSERT_EQ(host::Call(Handler(), kProbeSprites, 0u, Point16{5, 6}, &hit), ResultOK);
  // The variable still held 4 from the earlier probe, so the call has to write 0 for a miss.
  EXPECT_EQ(hit, 0u);
}

// An added sprite keeps the action-handling sprite and the image data size of its record. A world made anew
// adds back each sprite added, under the ID that it took, and none that was removed.
TEST_F(SpriteTrackCalls, AddedSpritesComeBackUnderTheirIdsUntilRemoved) {
  NewSpriteRecord first = {
      .id = 0, .image = 1, .matrix = Translation(6, 6), .visible = 1, .action_handler = 3};
  // At (1, 6) the image covers pixels 0 to 1 across and 5 to 6 down, clear of the first sprite.
  NewSpriteRecord second = {.id = 0, .image = 1, .matrix = Translation(1, 6), .visible = 1};
  ASSERT_EQ(host::Call(Handler(), kAddNewSprite, &first), ResultOK);
  ASSERT_EQ(host::Call(Handler(), kAddNewSprite, &second), ResultOK);
  uint32_t handler = 0;
  ASSERT_EQ(host::Call(Handler(), kGetProperty, 4u, 8u, static_cast<void*>(&handler)), ResultOK);
  EXPECT_EQ(handler, 3u);
  int32_t size = 0;
  ASSERT_EQ(host::Call(Handler(), kGetProperty, 4u, 7u, static_cast<void*>(&size)), ResultOK);
  EXPECT_EQ(size, 21);  // As the key frame's sprites of the same image.
  // Announces a change of the property atoms and shows the movie again, which makes the world
  // anew, then checks the IDs of the added sprites in order. The key frame's two sprites hold
  // indexes 1 and 2, so the added ones begin at 3. A failed ASSERT leaves only this lambda, and
  // the test goes on.
  const auto rebuilt = [&](std::vector<uint32_t> ids) {
    ASSERT_EQ(host::Call(Handler(), MediaHandlerCalls::kNotePropertyAtomChange), ResultOK);
    ASSERT_EQ(movie_.ShowAt(1), ResultOK);
    uint16_t count = 0;
    host::Call(Handler(), kGetSpriteCount, &count);
    ASSERT_EQ(count, 2 + ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      uint32_t id = 0;
      ASSERT_EQ(host::Call(Handler(), kGetSpriteIDFromIndex, static_cast<int16_t>(3 + i), &id), ResultOK);
      EXPECT_EQ(id, ids[i]);
    }
  };
  ASSERT_EQ(movie_.ShowAt(1), ResultOK);
  EXPECT_TRUE(RedAt(5, 5) && RedAt(0, 5));
  rebuilt({4, 5});
  EXPECT_TRUE(RedAt(5, 5) && RedAt(0, 5));
  ASSERT_EQ(host::Call(Handler(), kRemoveSprite, 4u), ResultOK);
  // The second sprite must return as 5, although 4 is now free.
  rebuilt({5});
  EXPECT_FALSE(RedAt(5, 5));
  EXPECT_TRUE(RedAt(0, 5));
}

// The six properties as a caller reads them.
struct SixProperties {
  // The getter writes through an untyped pointer, so each field needs the width of its property:
  // 16 bits for visible, layer and image, 32 for the handler.
  Matrix3x3 matrix;
  uint16_t visible;
  int16_t layer;
  DrawModeRecord mode;
  uint32_t handler;
  uint16_t image;
};

SixProperties ReadSix(ComponentInstance handler) {
  SixProperties six = {};
  // Reads from sprite 1. A failed read is recorded with its property number and the rest are still
  // read.
  const auto get = [&](uint32_t property, void* value) {
    EXPECT_EQ(host::Call(handler, kGetProperty, 1u, property, value), ResultOK) << property;
  };
  get(1, &six.matrix);
  get(4, &six.visible);
  get(5, &six.layer);
  get(6, &six.mode);
  get(8, &six.handler);
  get(100, &six.image);
  return six;
}

// A value set by a call holds its own property against the samples and no other: the override sample after
// the key frame changes the other five, whichever property was set.
TEST(SpriteHeldProperties, EachHoldsOnlyItsOwnProperty) {
  StartHost();
  // Differs from the override's values in every field, so a value read back shows which side it
  // came from. Visible 1 and image 1 repeat what the key frame already gives: setting them must
  // still hold them.
  const SixProperties set = {Translation(0, 3), 1, -4, {kModeTransparent, {4, 5, 6}}, 7, 1};
  const SixProperties changed = {Translation(2, 0), 0, 5, {kModeBlend, {1, 2, 3}}, 9, 2};
  // The drawing mode and action handler go in as raw atoms 6 and 8. The mode atom is a 32-bit mode
  // followed by three 16-bit colour parts.
  const std::vector<StoredAtom> more = {
      Leaf(6, 1, Bytes(ByteWriter().Big32(kModeBlend).Big16(1).Big16(2).Big16(3))),
      Leaf(8, 1, BigEndian32({9}))};
  for (const uint32_t property : {1u, 4u, 5u, 6u, 8u, 100u}) {
    SCOPED_TRACE(testing::Message() << "property " << property);
    // A new movie for each property, so that nothing held in one round reaches the next.
    SpriteMovie movie(4, 4);
    movie.AddKeyFrame(KeyFrame({SpriteAtom(1, {.visible = true, .image = 1})},
                               {SolidImage(1, 1, kRed), SolidImage(2, 2, kRed)}),
                      kStep);
    movie.AddOverride(
        host::StoredContainer({SpriteAtom(
            1, {.matrix = changed.matrix, .visible = false, .layer = 5, .image = 2, .more = more})}),
        kStep);
    movie.PlaceSamples();
    ASSERT_EQ(movie.ShowAt(0), ResultOK);
    // The matrix and drawing mode go by pointer, the others by value. The layer passes through
    // uint16_t, so that -4 arrives as 0xFFFC with the upper bits of the slot clear rather than
    // filled with the sign.
    const Slot value = property == 1   ? ToSlot(&set.matrix)
                       : property == 4 ? Slot{set.visible}
                       : property == 5 ? static_cast<Slot>(static_cast<uint16_t>(set.layer))
                       : property == 6 ? ToSlot(&set.mode)
                       : property == 8 ? static_cast<Slot>(set.handler)
                                       : Slot{set.image};
    ASSERT_EQ(host::Call(movie.Handler(), kSetProperty, 1u, property, value), ResultOK);
    ASSERT_EQ(movie.ShowAt(150), ResultOK);
    const SixProperties shown = ReadSix(movie.Handler());
    // Picks the expected value: the one set by the call for the property under test, otherwise the
    // override's. With property 5, the layer must be -4 while the matrix is Translation(2, 0). The
    // result is a reference into set or changed, which both outlive the loop.
    const auto pick = [&](uint32_t own, const auto& field) -> decltype(auto) {
      return property == own ? set.*field : changed.*field;
    };
    EXPECT_EQ(shown.matrix, pick(1, &SixProperties::matrix));
    EXPECT_EQ(shown.visible, pick(4, &SixProperties::visible));
    EXPECT_EQ(shown.layer, pick(5, &SixProperties::layer));
    EXPECT_EQ(shown.mode.mode, pick(6, &SixProperties::mode).mode);
    EXPECT_EQ(shown.mode.color, pick(6, &SixProperties::mode).color);
    EXPECT_EQ(shown.handler, pick(8, &SixProperties::handler));
    EXPECT_EQ(shown.image, pick(100, &SixProperties::image));
  }
}

// A track whose key frame has no variables answers 0 for any, and an image without data has no description.
TEST(SpriteTrackWithout, VariablesOrImageDataAnswersForNeither) {
  StartHost();
  SpriteMovie movie(1, 1);
  // The image table has an entry for image 1, but the entry is empty. Showing the movie must still
  // succeed.
  movie.AddKeyFrame(
      host::StoredContainer({SpriteAtom(1, {.image = 1}),
                             Parent("dflt"_tag, 1, {Parent("imct"_tag, 1, {Parent("imag"_tag, 1, {})})})}),
      kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  float value = 9;
  // Contrast the fixture's track, which has variables and answers ErrAtomNotFound for one that it
  // lacks.
  EXPECT_EQ(host::Call(movie.Handler(), kGetVariable, 5u, &value), ResultOK);
  EXPECT_EQ(value, 0.0f);
  const host::UniqueBlock<ImageDescRecord> description(
      reinterpret_cast<ImageDescHandle>(host::NewMovableBlock(0)));
  // Index 1 is within the table, yet an image without data gets the same error as an index outside
  // it.
  EXPECT_EQ(host::Call(movie.Handler(), kDescribeImage, int16_t{1}, description.get()), ErrBadImageIndex);
}

// Names of the longest length, 255 characters, are read whole.
TEST(SpriteNames, OfTheLongestLengthAreReadWhole) {
  StartHost();
  // One length byte and 255 characters fill 256 bytes, the most that a Pascal string can take.
  Bytes name(256, 'n');
  name[0] = 255;
  SpriteMovie movie(2, 2);
  movie.AddKeyFrame(
      host::StoredContainer(
          {SpriteAtom(1, {.more = {Leaf("name"_tag, 1, name)}}),
           Parent("dflt"_tag, 1,
                  {Parent("imct"_tag, 1, {SolidImage(1, 1, kRed, {Leaf("name"_tag, 1, name)})})})}),
      kStep);
  movie.PlaceSamples();
  ASSERT_EQ(movie.ShowAt(0), ResultOK);
  uint8_t read[256] = {};
  ASSERT_EQ(host::Call(movie.Handler(), kReadSpriteName, 1u, read), ResultOK);
  EXPECT_EQ(Bytes(read, read + 256), name);
  // Cleared because both names are the same: a call that wrote nothing would otherwise pass on the
  // sprite's name.
  std::fill_n(read, 256, 0);
  ASSERT_EQ(host::Call(movie.Handler(), kReadImageName, int16_t{1}, read), ResultOK);
  EXPECT_EQ(Bytes(read, read + 256), name);
}

TEST_F(SpriteTrackCalls, VariablesReadAsEitherKind) {
  float value = 0;
  EXPECT_EQ(host::Call(Handler(), kGetVariable, 5u, &value), ResultOK);
  EXPECT_EQ(value, 12.5f);
  // Text that is no number reads as 0 without an error.
  EXPECT_EQ(host::Call(Handler(), kGetVariable, 6u, &value), ResultOK);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(host::Call(Handler(), kGetVariable, 7u, &value), ResultOK);
  EXPECT_EQ(value, 2.5f);
  EXPECT_EQ(host::Call(Handler(), kGetVariable, 9u, &value), ErrAtomNotFound);
  // Whole numbers are written without a fraction, others with three decimals: 2 gives "2" and
  // -0.25 gives "-0.250".
  for (const auto& [number, text] : std::vector<std::pair<float, std::string>>{
           {2.0f, "2"}, {2.5f, "2.500"}, {-0.25f, "-0.250"}, {-7.0f, "-7"}}) {
    // Variable 6 began as text. Setting a number replaces it, and the number can then be read back
    // as text.
    ASSERT_EQ(host::Call(Handler(), kSetVariable, 6u, static_cast<const float*>(&number)), ResultOK);
    EXPECT_EQ(Text(6), text + '\0') << number;
  }
  ASSERT_EQ(host::Call(Handler(), kSetStringVariable, 6u, "hello"), ResultOK);
  EXPECT_EQ(Text(6), std::string("hello") + '\0');
  // Writing variable 6 has left its neighbour alone.
  EXPECT_EQ(Text(5), std::string("12.5") + '\0');
  // 0 is not accepted as a variable's ID.
  EXPECT_EQ(host::Call(Handler(), kSetVariable, 0u, static_cast<const float*>(&value)), ErrBadParameter);
}

TEST_F(SpriteTrackCalls, ASpriteSetToNoImageShowsNoneAndSaysSo) {
  // Image indexes start at 1, and 0 is a legal value that means no image.
  ASSERT_EQ(host::Call(Handler(), kSetProperty, 1u, 100u, Slot{0}), ResultOK);
  ASSERT_EQ(movie_.ShowAt(150), ResultOK);  // The override sample moves sprite 1 to (4, 4).
  EXPECT_FALSE(RedAt(3, 3) || RedAt(4, 4));
  uint16_t image = 9;
  ASSERT_EQ(host::Call(Handler(), kGetProperty, 1u, 100u, static_cast<void*>(&image)), ResultOK);
  EXPECT_EQ(image, 0);
}

// Wired actions and applications find sprites by name, ID or index, and move the focus in sprite order.
TEST_F(SpriteTrackCalls, SpritesAreFoundByNameIdAndIndexInSpriteOrder) {
  // A name or index that matches nothing gives 0, and so does the "spix" target. An ID is passed
  // back without a lookup: 8 is found although there is no sprite 8.
  const struct {
    StoredAtom target;
    uint32_t id;
  } targets[] = {
      {Leaf("spna"_tag, 1, kThree), 3},           {Leaf("spna"_tag, 1, {3, 'o', 'n', 'e'}), 0},
      {Leaf("spid"_tag, 1, BigEndian32({3})), 3}, {Leaf("spid"_tag, 1, BigEndian32({8})), 8},
      {Leaf("spin"_tag, 1, BigEndian16({2})), 3}, {Leaf("spin"_tag, 1, BigEndian16({1})), 1},
      {Leaf("spin"_tag, 1, BigEndian16({3})), 0}, {Leaf("spix"_tag, 1, BigEndian16({1})), 0},
  };
  for (const auto& c : targets) {
    const host::UniqueAtomContainer container = host::NewContainer({c.target});
    // No row expects 99, so a call that leaves the result unwritten is caught.
    uint32_t found = 99;
    EXPECT_EQ(host::Call(Handler(), MediaHandlerCalls::kResolveTarget, container.get(), kRootAtom, &found),
              ResultOK);
    EXPECT_EQ(found, c.id) << &c - targets;
  }

  // Direction 0 goes forward and 1 backward, with 0 as the place before the first sprite and after
  // the last: forward runs 0, 1, 3, 0. From ID 2, which no sprite has, the focus goes to 0. A bad
  // direction is an error and also sets the focus to 0.
  const struct {
    uint32_t direction, from, to;
    ResultCode result;
  } moves[] = {{0, 0, 1, ResultOK}, {0, 1, 3, ResultOK}, {0, 3, 0, ResultOK}, {0, 2, 0, ResultOK},
               {1, 0, 3, ResultOK}, {1, 3, 1, ResultOK}, {1, 1, 0, ResultOK}, {2, 1, 0, ErrBadParameter}};
  for (const auto& [direction, from, to, result] : moves) {
    uint32_t focus = from;
    EXPECT_EQ(host::Call(Handler(), MediaHandlerCalls::kNextFocus, direction, &focus), result)
        << direction << " from " << from;
    EXPECT_EQ(focus, to) << direction << " from " << from;
  }

  bool has = false;
  EXPECT_EQ(host::Call(Handler(), MediaHandlerCalls::kHasFocusTargets, 0u, 1u, &has), ResultOK);
  EXPECT_TRUE(has);
  // The two focus calls accept different values here: this one takes 1 and refuses 2, while
  // kSetFocus takes 2 and refuses 1.
  EXPECT_EQ(host::Call(Handler(), MediaHandlerCalls::kHasFocusTargets, 0u, 2u, &has), ErrBadParameter);
  EXPECT_EQ(host::Call(Handler(), MediaHandlerCalls::kSetFocus, 0u, 2u, 0u), ResultOK);
  EXPECT_EQ(host::Call(Handler(), MediaHandlerCalls::kSetFocus, 0u, 1u, 0u), ErrBadParameter);

  uint16_t index = 0;
  EXPECT_EQ(host::Call(Handler(), kGetSpriteIndexFromID, 3u, &index), ResultOK);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(host::Call(Handler(), kGetSpriteIndexFromID, 2u, &index), ErrUnknownSpriteID);
  uint8_t name[256] = {};
  ASSERT_EQ(host::Call(Handler(), kReadSpriteName, 3u, name), ResultOK);
  EXPECT_EQ(Bytes(name, name + 6), kThree);
  EXPECT_EQ(host::Call(Handler(), kReadSpriteName, 2u, name),
            ResultOK);  // No such sprite: no name, no error.
  // The buffer still holds sprite 3's name, so the call for the unknown sprite wrote nothing to
  // it.
  EXPECT_EQ(Bytes(name, name + 6), kThree);
}

// The image table answers for its images by index, from 1.
TEST_F(SpriteTrackCalls, ImagesAnswerForTheirPointGroupNameAndDescription) {
  FixedXY point = {};
  // Property 1000 is the registration point from the image's "imrg" atom, and 1001 the group from
  // "imgr".
  EXPECT_EQ(host::Call(Handler(), kGetImageProperty, int16_t{1}, 1000u, static_cast<void*>(&point)),
            ResultOK);
  EXPECT_EQ(point.x, kFixedOne);
  EXPECT_EQ(point.y, kFixedOne);
  uint32_t group = 0;
  EXPECT_EQ(host::Call(Handler(), kGetImageProperty, int16_t{1}, 1001u, static_cast<void*>(&group)),
            ResultOK);
  EXPECT_EQ(group, 7u);
  // With one image in the table, 0 and 2 are the nearest indexes on either side of the valid
  // range.
  for (const int16_t outside : {0, 2}) {
    EXPECT_EQ(host::Call(Handler(), kGetImageProperty, outside, 1000u, static_cast<void*>(&point)),
              ErrBadParameter)
        << outside;
    uint8_t none[256] = {};
    EXPECT_EQ(host::Call(Handler(), kReadImageName, outside, none), ErrBadParameter) << outside;
  }
  uint16_t images = 0;
  EXPECT_EQ(host::Call(Handler(), kGetImageCount, &images), ResultOK);
  EXPECT_EQ(images, 1);
  uint8_t name[256] = {};
  ASSERT_EQ(host::Call(Handler(), kReadImageName, int16_t{1}, name), ResultOK);
  EXPECT_EQ(Bytes(name, name + 4), Bytes({3, 's', 'u', 'n'}));

  // The block starts empty, and the successful call below has to grow it to hold the description.
  const host::UniqueBlock<ImageDescRecord> description(
      reinterpret_cast<ImageDescHandle>(host::NewMovableBlock(0)));
  EXPECT_EQ(host::Call(Handler(), kDescribeImage, int16_t{2}, description.get()), ErrBadImageIndex);
  EXPECT_EQ(host::Call(Handler(), kDescribeImage, int16_t{0}, description.get()), ErrBadImageIndex);
  // An ASSERT, since the lines below read through the block, which is still empty if the call
  // fails.
  ASSERT_EQ(host::Call(Handler(), kDescribeImage, int16_t{1}, description.get()), ResultOK);
  EXPECT_EQ((*description.get())->width, 2);
  EXPECT_EQ((*description.get())->height, 2);
  // A sprite's data size is its image's: 6 bytes of header, two rows of 7, and the end byte.
  int32_t size = 0;
  EXPECT_EQ(host::Call(Handler(), kGetProperty, 1u, 7u, static_cast<void*>(&size)), ResultOK);
  EXPECT_EQ(size, 21);

  // Samples are numbered from 1, so the key frame is 1 and the override sample 2.
  int32_t shown = 0;
  EXPECT_EQ(host::Call(Handler(), kShownSampleNumber, &shown), ResultOK);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(movie_.ShowAt(150), ResultOK);
  EXPECT_EQ(host::Call(Handler(), kShownSampleNumber, &shown), ResultOK);
  EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace ferrolink::test
