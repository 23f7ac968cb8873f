/*
 * Tests the Indeo plane decoder from single cells up to whole frames, and then the packing of
 * planes into pixels. OnePlane runs a hand-written cell tree through Indeo3DecodePlane on one luma
 * plane, while the free Decode puts a complete frame through DecodeFrame. Random frames are
 * compared with the planes their coder kept, the others with samples worked out by hand. Marker
 * values tell copied, untouched and moved samples apart.
 */
#include "codecs/video/indeo3/plane_decoder.h"

#include <gmock/gmock.h>

#include "codecs/video/indeo3/frame_decoder.h"
#include "codecs/video/indeo3/output.h"
#include "tests/support/indeo3.h"

namespace ferrolink::indeo3 {
namespace {

using test::Bytes;
using Writer = test::IndeoPlaneWriter;
using testing::Each;
using testing::ElementsAre;

constexpr uint8_t kOld = 9;

// A luma plane of old samples under its border, and a reference whose samples count up.
class OnePlane {
 public:
  // After a decoding, kMiddleSample means copied from the border, kOld means left alone, and
  // counting values come from the reference and tell their position.
  OnePlane(int width, int height) : planes_(width, height) {
    std::fill_n(plane_.At(0, -1), width, kMiddleSample);
    std::fill_n(plane_.samples, width * height, kOld);
    for (int i = 0; i < width * height; ++i) planes_.sets.b.y.samples[i] = i % 128;
  }

  // The strip is as wide as the plane unless given.
  ResultCode Decode(const Bytes& data, int book_offset = 0, int strip = 0) {
    Ancestry ancestry;
    return Indeo3DecodePlane(plane_, planes_.sets.b.y, strip ? strip : plane_.width, data,
                             {&test::MadeUpIndeoTables(), book_offset}, ancestry);
  }

  // Rows lie in memory without gaps, so a row ends where the next one starts.
  Bytes Row(int y) const { return {plane_.At(0, y), plane_.At(0, y + 1)}; }
  Bytes All() const { return {plane_.samples, plane_.At(0, plane_.height)}; }
  Bytes Column(int x) const {
    Bytes column;
    for (int y = 0; y < plane_.height; ++y) column.push_back(*plane_.At(x, y));
    return column;
  }

 private:
  // Must stay ahead of plane_, which is bound to a plane inside it during construction.
  test::IndeoPlanes planes_;
  const Plane& plane_ = planes_.sets.a.y;
};

ResultCode Decode(const Bytes& frame, const Tables* tables, test::IndeoPlanes& planes) {
  const PlaneSet* picture = nullptr;
  return DecodeFrame(ByteSpan(frame).subspan(sizeof(FrameHeader)), tables, planes.sets, picture);
}

TEST(IndeoPlanes, CodedSequencesDecodeToTheCodersSamples) {
  test::Random random;
  // 480 is three whole strips at either size of plane, with a root of four.
  for (const auto& [width, height] : {std::pair{160, 120}, {200, 36}, {360, 24}, {126, 50}, {480, 16}}) {
    test::IndeoPlanes coded(width, height), decoded(width, height);
    // Coder and decoder keep their planes through the four frames, so later frames also test
    // prediction from earlier ones.
    for (int number = 0; number < 4; ++number) {
      const Bytes frame = test::RandomIndeoFrame(random, number, coded);
      ASSERT_EQ(Decode(frame, &test::MadeUpIndeoTables(), decoded), ResultOK)
          << width << ", frame " << number;
      ASSERT_TRUE(decoded.Memory() == coded.Memory()) << width << ", frame " << number;
    }
  }
}

TEST(IndeoPlanes, SplitsFallWhereTheyShould) {
  // The first part copies the border and the second is left.
  const auto copied = [](const Bytes& samples) { return std::ranges::count(samples, kMiddleSample); };
  // In a Tree, 0 splits a cell in height and 1 in width. The first tree ends in 2 for no motion or
  // 3 for a vector, the second in 3 for coded data or in 2, followed by 0 to copy or 1 to leave.
  // The upper part is half the height taken up to a multiple of 8, so 12, 40 and 120 give 8, 24
  // and 64, but 8 gives 4.
  for (const auto& [height, first] : {std::pair{8, 4}, {12, 8}, {40, 24}, {120, 64}}) {
    OnePlane plane(4, height);
    EXPECT_EQ(plane.Decode(Writer().Tree({2, 0, 2, 0, 2, 1})), ResultOK);
    EXPECT_EQ(copied(plane.Column(0)), first);
  }
  // A root of 320 has a right part of 40, which splits into 24 and 16.
  OnePlane plane(200, 4);
  EXPECT_EQ(plane.Decode(Writer().Tree({2, 1, 2, 0, 1, 2, 0, 2, 1}), 0, 160), ResultOK);
  // The left 160 and the 24 after them are copied, and the last 16 are left.
  EXPECT_EQ(copied(plane.Row(3)), 184);
  EXPECT_EQ(plane.Decode(Writer().Tree({2, 2, 0}), 0, 160), ResultOK);
  EXPECT_THAT(plane.All(), Each(kMiddleSample));
}

TEST(IndeoPlanes, PlanesHaveTheSizesOfTheirPicture) {
  // Luma sizes go up to a multiple of 4. Chroma is a quarter of that, again taken up to a multiple
  // of 4: a height of 122 gives 124, then 31, then 32.
  const struct {
    int width, height, luma_width, luma_height, chroma_width, chroma_height;
  } cases[] = {
      {160, 120, 160, 120, 40, 32}, {164, 122, 164, 124, 44, 32}, {22, 7, 24, 8, 8, 4}, {1, 1, 4, 4, 4, 4}};
  for (const auto& [width, height, luma_width, luma_height, chroma_width, chroma_height] : cases) {
    const test::IndeoPlanes planes(width, height);
    for (const PlaneSet& set : {planes.sets.a, planes.sets.b}) {
      EXPECT_EQ(std::pair(set.y.width, set.y.height), std::pair(luma_width, luma_height)) << width;
      for (const Plane& chroma : {set.u, set.v})
        EXPECT_EQ(std::pair(chroma.width, chroma.height), std::pair(chroma_width, chroma_height)) << width;
    }
  }
}

// The root is the strip, 160 for luma and 40 for chroma, doubled until it covers the plane. In a picture
// 64 wide the first part of its split covers each plane, and the second has nothing left to copy.
TEST(IndeoPlanes, EachPlaneStartsFromItsStrip) {
  test::IndeoPlanes planes(64, 8);
  for (const Plane& plane : {planes.sets.a.y, planes.sets.a.u, planes.sets.a.v})
    std::fill_n(plane.samples, plane.width * plane.height, kOld);
  // The first part is left and the second copies. If the root were only as wide as the plane, the
  // second part would lie inside it and overwrite kOld.
  const Bytes tree = Writer().Tree({1, 2, 2, 1, 2, 2, 0});
  ASSERT_EQ(Decode(test::IndeoFrame({tree, tree, tree, BitstreamHeader::kIntoSetA}),
                   &test::MadeUpIndeoTables(), planes),
            ResultOK);
  for (const Plane& plane : {planes.sets.a.y, planes.sets.a.u, planes.sets.a.v})
    EXPECT_THAT(Bytes(plane.samples, plane.At(0, plane.height)), Each(kOld)) << plane.width;
}

// In book 0, quad 5 is (1, -3, -4, -4), and the dyads 6 and 24 are (2, -2) and (2, 4).
TEST(IndeoPlanes, ModesWorkedOutByHand) {
  OnePlane rows(4, 4);
  // Quad 5 on the border's 64 gives 65, 61, 60, 60. Of the two dyads the first goes to the right
  // pair, so 6 makes 62, 58 and 24 makes 67, 65. Code 253 repeats that row to the end of the
  // block.
  EXPECT_EQ(rows.Decode(Writer().Tree({2, 3}).Add({0x00, 5, 6, 24, 253})), ResultOK);
  EXPECT_THAT(rows.All(), ElementsAre(65, 61, 60, 60, 67, 65, 62, 58, 67, 65, 62, 58, 67, 65, 62, 58));

  OnePlane averaged(4, 16);
  // Column 3 loses 4 with each quad 5: 64, 60, 56, 52. Coded lines land on the odd rows, and the
  // even rows between are averages, such as 58 from 60 and 56. The top row repeats its own line
  // instead of averaging with the border.
  EXPECT_EQ(averaged.Decode(Writer().Tree({2, 3}).Add({0x30, 5, 5, 253, 5, 253})), ResultOK);
  EXPECT_THAT(averaged.Column(3),
              ElementsAre(60, 60, 58, 56, 56, 56, 56, 56, 54, 52, 52, 52, 52, 52, 52, 52));

  OnePlane wide(8, 8);
  // In this mode each value of a dyad serves two samples. Row 3 of the reference is 24 to 31. Dyad
  // 24 adds 2, 2, 4, 4 to its left half, giving 26, 27, 30, 31, and dyad 6 adds 2, 2, -2, -2 to
  // the right.
  EXPECT_EQ(wide.Decode(Writer({{0, 0}}).Tree({3}).Add({0}).Tree({3}).Add({0xA0, 1, 6, 24, 253})), ResultOK);
  EXPECT_THAT(wide.Row(3), ElementsAre(26, 27, 30, 31, 30, 31, 28, 29));

  // A run of up to 32 blocks repeats the row above into them; a longer one leaves the count past 32 alone.
  OnePlane copied(4, 128), left(4, 4);
  EXPECT_EQ(copied.Decode(Writer().Tree({2, 3}).Add({0x00, 251, 32})), ResultOK);
  EXPECT_THAT(copied.All(), Each(kMiddleSample));
  EXPECT_EQ(left.Decode(Writer().Tree({2, 3}).Add({0x00, 251, 33})), ResultOK);
  EXPECT_THAT(left.All(), Each(kOld));

  // Book 9 first takes the row above down to a multiple of 3.
  OnePlane coarse(4, 4);
  EXPECT_EQ(coarse.Decode(Writer().Tree({2, 3}).Add({0x01, 253}), 8), ResultOK);
  EXPECT_THAT(coarse.All(), Each(63));
}

TEST(IndeoPlanes, ACodeOutOfPlaceEndsThePlane) {
  // Each is the upper cell of two, and the lower one would copy.
  const auto intra = [] { return Writer().Tree({2, 0}); };
  const auto inter = [] { return Writer({{0, 0}}).Tree({3}).Add({0}).Tree({0}); };
  for (Writer data : {intra().Tree({2, 2}), inter().Tree({3}).Add({0x30}), intra().Tree({3}).Add({0xB0}),
                      intra().Tree({3}).Add({0x20}), intra().Tree({3}).Add({0x00, 1, 255}),
                      intra().Tree({3}).Add({0x00, 1, 1, 254}), intra().Tree({3}).Add({0x00, 254, 253}),
                      intra().Tree({3}).Add({0x00, 1, 250}), intra().Tree({3}).Add({0x00, 1, 248, 0})}) {
    // The decoder still returns ResultOK. That it stopped shows in the last row, which the copy
    // added here would have filled with kMiddleSample.
    OnePlane plane(4, 16);
    EXPECT_EQ(plane.Decode(data.Tree({2, 0})), ResultOK);
    EXPECT_THAT(plane.Row(15), Each(kOld));
  }
}

TEST(IndeoPlanes, BrokenBoundsAreErrors) {
  const auto moved = [](int8_t vertical, int8_t horizontal, int index = 0) {
    return Writer({{vertical, horizontal}}).Tree({3}).Add({index}).Tree({2, 0});
  };
  const auto cell = [](std::initializer_list<int> bytes) { return Writer().Tree({2, 3}).Add(bytes); };
  // The plane is 8 x 4 and so holds two blocks of 4 x 4, which a run of 3 exceeds. The book is the
  // mode byte's low half plus the offset: 15 + 9 = 24 is one too many, and 0 - 1 is below the
  // first.
  const struct {
    const char* what;
    Bytes data;
    int book_offset;
  } cases[] = {
      {"more vectors than data", {0, 0, 0, 0x80, 0xA0}},
      {"vector index", moved(0, 0, 1)},
      {"vector above the border", moved(-2, 0)},
      {"vector below", moved(1, 0)},
      {"vector to the left", moved(0, -1)},
      {"vector to the right", moved(0, 1)},
      {"split of the smallest cell", Writer().Tree({2, 0, 2, 0, 2, 0})},
      {"book above the last", cell({0x0F, 252}), 9},
      {"book below the first", cell({0x00, 252}), -1},
      {"block taller than the cell", cell({0x30, 252})},
      {"run past the cell", cell({0x00, 251, 3})},
      {"run of nothing", cell({0x00, 251, 0, 253})},
      {"rest and a run of less than nothing", cell({0x00, 1, 251, 0, 253})},
      {"codes cut short", cell({0x00, 253, 1, 1, 1})},
  };
  for (const auto& [what, data, book_offset] : cases) {
    EXPECT_EQ(OnePlane(8, 4).Decode(data, book_offset), ErrBadCompressedData) << what;
  }

  // The border row of the reference is still inside it: here it holds zeros.
  OnePlane border(8, 4);
  // One row up from row 0 is the border. Row 3 then comes from row 2 of the reference, which
  // starts at 2 x 8 = 16.
  EXPECT_EQ(border.Decode(moved(-1, 0)), ResultOK);
  EXPECT_THAT(border.Row(0), Each(0));
  EXPECT_THAT(border.Row(3), ElementsAre(16, 17, 18, 19, 20, 21, 22, 23));
}

TEST(IndeoPlanes, WithoutTablesWhatBuildsOnARefusedFrameIsRefused) {
  const Bytes copy = Writer().Tree({2, 2, 0}), leave = Writer().Tree({2, 2, 1});
  const Bytes coded = Writer().Tree({2, 3}).Add({0x00, 253});
  const Bytes moved = Writer({{0, 0}}).Tree({3}).Add({0}).Tree({2, 0});
  // The order of the calls below matters. A refused frame leaves its set unusable, so moving from
  // that set or leaving parts of it as they were is refused too. A frame that copies the border
  // throughout needs nothing from before, makes the set good again, and the same moved frame then
  // succeeds.
  test::IndeoPlanes planes(4, 4);
  const auto decode = [&](const Bytes& luma, uint16_t flags) {
    return Decode(test::IndeoFrame({luma, copy, copy, flags}), nullptr, planes);
  };
  EXPECT_EQ(decode(coded, 0), ErrNotImplemented);
  EXPECT_EQ(decode(moved, 0x200), ErrNotImplemented);
  EXPECT_EQ(decode(leave, 0), ErrNotImplemented);
  EXPECT_EQ(decode(copy, 0), ResultOK);
  EXPECT_EQ(decode(moved, 0x200), ResultOK);
}

TEST(IndeoOutput, PacksDoubledSamplesWithOneChromaPairForSixteen) {
  constexpr int kWidth = 38, kHeight = 6;
  test::IndeoPlanes planes(kWidth, kHeight);
  const PlaneSet& set = planes.sets.a;
  test::Random random;
  for (const Plane& plane : {set.y, set.u, set.v}) {
    // Samples have 7 bits, so that doubling them still fits a byte.
    std::generate_n(plane.samples, plane.width * plane.height, [&] { return random.Below(128); });
  }
  for (const PixelFormat format : {kFormatYUVS, kFormatYUVU}) {
    Bytes drawn(2 * kWidth * kHeight), expected;
    DrawPlanes(set, {drawn.data(), 2 * kWidth, kWidth, kHeight}, format);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        expected.push_back(2 * *set.y.At(x, y));
        // Even pixels carry U and odd ones V, from one sample for each 4 x 4 pixels. For the
        // signed format, adding 128 wraps in the byte, so 128 becomes 0.
        expected.push_back(2 * *(x % 2 ? set.v : set.u).At(x / 4, y / 4) + (format == kFormatYUVU ? 128 : 0));
      }
    }
    EXPECT_EQ(drawn, expected);
  }
}

}  // namespace
}  // namespace ferrolink::indeo3
