/*
 * Feeds coded H.261 pictures to DecodePicture and compares the frame it leaves current with one
 * worked out separately. A Decoding owns two frames and the decoder state that points into them,
 * so the pictures given to one Decoding build on each other. What to expect comes from the model's
 * Coder, from Reconstruct applied to a copy of the coder's picture, or, for damaged data, from
 * four grey values. The Writer puts the bits together, from whole macroblocks or from codes spelt
 * out by hand.
 */
#include "codecs/video/h261/decoder.h"

#include <gtest/gtest.h>

#include <numeric>

#include "codecs/video/h261/shared_tables.h"
#include "tests/support/h261_coder.h"

namespace ferrolink::test::h261 {
namespace {

// A decoder without a host. Both of its frames start black.
class Decoding {
 public:
  // The decoder gets raw pointers into the sample buffers of frames_, so those must keep their
  // place and size while it is in use.
  explicit Decoding(const H261PictureFormat& format = kQcif) : frames_{Picture(format), Picture(format)} {
    decoder_ = {format, FrameOf(frames_[0]), FrameOf(frames_[1])};
  }

  // Takes the number after the decoder's last one, so that the picture counts as new and is
  // predicted from the one before it. The true says that the size of the data is known.
  ResultCode Next(const Bytes& data) { return Decode({data, true, decoder_.gob.frame_number + 1}); }
  ResultCode Decode(const CodedPicture& picture) { return DecodePicture(decoder_, picture); }

  const Picture& Current() const {
    // The comparison gives the index: 0 if the current luminance is that of the first frame,
    // otherwise 1.
    return frames_[decoder_.current.luma != frames_[0].planes[0].samples.data()];
  }
  bool Shows(const Picture& picture) const {
    return std::ranges::equal(Current().planes, picture.planes, {}, &Plane::samples, &Plane::samples);
  }

  // The luminance at the first macroblock of each of a QCIF picture's GOBs, then at its last macroblock.
  std::array<int, 4> Greys() const {
    const Plane& luma = Current().planes[0];
    return {luma.At(0, 0), luma.At(0, 48), luma.At(0, 96), luma.At(175, 143)};
  }

 private:
  static H261Frame FrameOf(Picture& picture) {
    auto& [luma, cb, cr] = picture.planes;
    return {luma.samples.data(), cb.samples.data(), cr.samples.data()};
  }

  Picture frames_[2];
  H261Decoder decoder_;
};

// The first level of a block sets all its samples here, so level 40 reads as 40 in Greys(). The
// 128 keeps the chrominance neutral.
Macroblock Grey(int level, int index = 0) {
  return {.index = index, .levels = {{{level}, {level}, {level}, {level}, {128}, {128}}}};
}

Bytes GreyPicture(int level) {
  Writer out = Writer().StartPicture();
  for (const int group : {1, 3, 5}) {
    out.StartGob(group);
    for (int index = 0; index < kMacroblocksPerGob; ++index) out.Add(Grey(level, index));
  }
  return out;
}

Writer FirstGob() { return Writer().StartPicture().StartGob(1); }

TEST(H261Decoder, ReconstructsAllThatTheSyntaxAllows) {
  for (const auto& [format, pictures] : {std::pair{kQcif, 12}, std::pair{kCif, 2}}) {
    Coder coder(format);
    Decoding decoding(format);
    // Both sides carry their pictures forward, so a wrong sample in one also spoils those
    // predicted from it.
    for (int i = 0; i < pictures; ++i) {
      ASSERT_EQ(decoding.Next(coder.WildPicture()), ResultOK);
      ASSERT_TRUE(decoding.Shows(coder.Decoded())) << "picture " << i;
    }
  }
}

TEST(H261Decoder, GivesBackThePicturesThatWereCoded) {
  Coder coder(kQcif);
  Decoding decoding;
  for (int i = 0; i < 3; ++i) {
    const Picture source = Scene(kQcif, {2 * i, 0});
    ASSERT_EQ(decoding.Next(i ? coder.InterPicture(source, 2, {2, 0}) : coder.IntraPicture(source, 2)),
              ResultOK);
    for (int plane = 0; plane < 3; ++plane) {
      const Bytes& samples = source.planes[plane].samples;
      const double error =
          std::inner_product(samples.begin(), samples.end(), decoding.Current().planes[plane].samples.begin(),
                             0, std::plus(), [](int a, int b) { return std::abs(a - b); });
      EXPECT_LT(error / samples.size(), 2) << "picture " << i << ", plane " << plane;
    }
  }
}

// Written out bit by bit, so that the coder and the decoder cannot agree on a wrong rule.
TEST(H261Decoder, PredictsAVectorOnlyFromItsLeftNeighbour) {
  // A difference is added to the vector of the macroblock to the left, and the sum wraps into -16
  // to 15. From (4, -4), 13 gives 17, which becomes -15, and -13 gives -17, which becomes 15.
  // After skipped macroblocks, and at index 11, where the second row of 11 begins, the prediction
  // is (0, 0) again.
  const struct {
    Codeword address_and_type, differences;
    int index;
    H261MotionVector vector;
  } steps[] = {
      {"0011 0000 0000 1", "0000 1010 0011", 3, {5, -2}},
      {"1 0000 0000 1", "011 0011", 4, {4, -4}},
      {"1 0000 0000 1", "0000 0011 110 0000 0011 111", 5, {-15, 15}},  // 13 and -13 wrap.
      {"1 0000 0000 1", "0000 0000 1", 6, {-16, 15}},                  // An undefined code is -1.
      {"0011 0000 0000 1", "0001 1 0010", 10, {-3, 2}},                // After skipped ones.
      {"1 0000 0000 1", "010 011", 11, {1, -1}},                       // A new row.
  };
  Coder coder(kQcif);
  Decoding decoding;
  ASSERT_EQ(decoding.Next(coder.IntraPicture(Scene(kQcif), 4)), ResultOK);
  // GOB 3 is the middle one of the picture, so no vector here reaches above or below the picture.
  Writer out = FirstGob().StartGob(3);
  // Starts as the reference, since macroblocks that are not coded are copies of it.
  Picture expected = coder.Decoded();
  for (const auto& [address_and_type, differences, index, vector] : steps) {
    out.Bits(address_and_type).Bits(differences);
    Reconstruct(coder.Decoded(), MacroblockOrigin(kQcif, 1, index), {index, kHasVector, 0, vector, 0},
                expected);
  }
  EXPECT_EQ(decoding.Next(out.StartGob(5)), ResultOK);
  EXPECT_TRUE(decoding.Shows(expected));
}

// H.261 keeps vectors inside the picture. One that leaves it still predicts, from the nearest samples.
TEST(H261Decoder, TakesTheReferencesEdgeForAVectorThatLeavesThePicture) {
  const Levels some = {3, -2, 0, 1};
  const struct {
    int group, index;
    uint8_t type;
    H261MotionVector vector;
    int pattern;
  } steps[] = {
      {1, 0, kHasVector, {-7, -16}, 0},
      {1, 1, kHasVector | kHasPattern, {-16, -3}, 0x21},
      {1, 11, kHasVector | kFiltered, {-9, 5}, 0},
      {1, 22, kHasVector | kFiltered | kHasPattern, {-16, 15}, kAllBlocks},
      {5, 21, kHasVector | kHasPattern, {-1, 15}, 0x10},
      {5, 32, kHasVector | kHasPattern, {15, 15}, 0x3C},
  };
  Coder coder(kQcif);
  Decoding decoding;
  ASSERT_EQ(decoding.Next(coder.IntraPicture(Scene(kQcif), 4)), ResultOK);
  Picture expected = coder.Decoded();
  Writer out = Writer().StartPicture();
  int group = 0;
  for (const auto& [in_group, index, type, vector, pattern] : steps) {
    if (in_group != group && group == 1) out.StartGob(3);
    if (in_group != group) out.StartGob(group = in_group);
    // All six blocks have levels, but the pattern picks those that are coded. Its bit 32 stands
    // for the first block and bit 1 for the last, so 0x21 codes Y1 and Cr.
    const Macroblock macroblock = {index, type, 8, vector, pattern, {some, some, some, some, some, some}};
    out.Add(macroblock);
    Reconstruct(coder.Decoded(), MacroblockOrigin(kQcif, kQcif.GobIndex(in_group), index), macroblock,
                expected);
  }
  EXPECT_EQ(decoding.Next(out), ResultOK);
  EXPECT_TRUE(decoding.Shows(expected));
}

// The coder shares the decoder's code lists, so a type, a pattern or a coefficient whose code is exchanged
// with another would pass unseen. Each macroblock here is written out from Tables 2 to 5 of H.261.
TEST(H261Decoder, ReadsMacroblocksWrittenOutByHand) {
  const auto inter = [](int pattern, int block, Levels levels) {
    Macroblock macroblock = {.type = kHasPattern, .quantiser = 8, .pattern = pattern};
    macroblock.levels[block] = levels;
    return macroblock;
  };
  // The code 10 depends on its place. First in an inter block it is level 1, later it ends the
  // block. So "10 0011 1 0 10" in the third step is level 1, then run 3 with level 1, then the
  // end.
  const struct {
    Codeword after_address;
    Macroblock macroblock;
  } steps[] = {
      {"1 1101 0101 0 10", inter(4, 3, {0, 0, 1})},                        // Y4; run 2, level 1.
      {"1 1100 0100 1 10", inter(8, 2, {-2})},                             // Y3; level -2.
      {"1 0101 1 10 0011 1 0 10", inter(1, 5, {1, 0, 0, 0, 1})},           // Cr; level 1, run 3 level 1.
      {"1 0100 1 11 0001 11 1 10", inter(2, 4, {-1, 0, 0, 0, 0, 0, -1})},  // Cb; level -1, run 5 level -1.
      {"1 1011 0000 01 000011 00000011 10", inter(16, 1, {0, 0, 0, 3})},   // Y2; escaped run 3, level 3.
      {"001 1 1", {.type = kHasVector | kFiltered, .pattern = 0}},         // Filtered, vector (0, 0).
      {"01 011 010 1100 0100 1 10",                                        // Predicted: (0, 0) + (-1, 1).
       {.type = kHasVector | kFiltered | kHasPattern,
        .quantiser = 8,
        .vector = {-1, 1},
        .pattern = 8,
        .levels = {{{}, {}, {-2}}}}},
      {"0000 1 01010 1011 11 10",  // Quantiser 10.
       {.type = kHasPattern | kHasQuantiser, .quantiser = 10, .pattern = 16, .levels = {{{}, {-1}}}}},
  };
  Coder coder(kQcif);
  Decoding decoding;
  ASSERT_EQ(decoding.Next(coder.IntraPicture(Scene(kQcif), 4)), ResultOK);
  Writer out = FirstGob();
  Picture expected = coder.Decoded();
  int index = 0;
  for (auto [bits, macroblock] : steps) {
    out.Bits("1").Bits(bits);  // The next macroblock.
    macroblock.index = index;
    Reconstruct(coder.Decoded(), MacroblockOrigin(kQcif, 0, index++), macroblock, expected);
  }
  EXPECT_EQ(decoding.Next(out.StartGob(3).StartGob(5)), ResultOK);
  EXPECT_TRUE(decoding.Shows(expected));
}

// Each picture follows one of grey 10 and one of grey 20. So 20 is a copy of the reference, and 10 is an
// area that the picture has left out.
TEST(H261Decoder, FindsItsWayThroughOddAndDamagedPictures) {
  // GOB 5 gets its grey at index 0 alone, so the picture's last macroblock is a copy and Greys()
  // ends with 20.
  const auto whole = [](Writer out) { return out.StartGob(3).Add(Grey(50)).StartGob(5).Add(Grey(60)); };
  // The decoder has to pass over these ones after the damage and go on at the start code of GOB 3.
  const auto damaged = [&](Writer out) { return whole(out.Bits("1111 1111 1111")); };
  const auto begun = [] { return FirstGob().Add(Grey(40)); };
  // Fills the first block with its intra level and then with escapes of run 0 and level 0, each of
  // which still takes a place. With 64 coefficients the block is full. The 65th falls outside it,
  // and the macroblock is not drawn.
  const auto intra_block = [](int coefficients) {
    Writer out = FirstGob().Bits("1 0001").Number(40, 8);
    for (int i = 1; i < coefficients; ++i) out.Bits("0000 01").Zeros(6 + 8);
    for (int block = 1; block < kBlocksPerMacroblock; ++block) out.Bits("10").Number(40, 8);
    return out.Bits("10");
  };
  const Macroblock outside = {.type = kHasVector, .vector = {-1, 0}, .pattern = 0};
  // In a damaged GOB, a macroblock finished before the damage keeps its grey, one passed over by
  // an address is a copy, 20, and one that breaks off is left out, 10. In "run too long" the first
  // level takes place 0, and a run of 63 then leads to place 64, one past the last. Damage with
  // nothing after it is an error, but not if another picture follows.
  const struct {
    const char* name;
    Bytes data;
    std::array<int, 4> greys;
    ResultCode result = ResultOK;
  } cases[] = {
      {"ends with its data", whole(begun()), {40, 50, 60, 20}},
      {"filled up", whole(begun()).Zeros(100), {40, 50, 60, 20}},
      {"filled up before the next", whole(begun()).Zeros(3).StartPicture().StartGob(1), {40, 50, 60, 20}},
      {"the next follows at once", begun().StartPicture().StartGob(3).Add(Grey(50)), {40, 10, 10, 10}},
      {"starts late", whole(Writer().Zeros(63).StartPicture().StartGob(1)), {20, 50, 60, 20}},
      {"starts too late",
       whole(Writer().Zeros(64).StartPicture().StartGob(1)),
       {10, 10, 10, 10},
       ResultNoFrame},
      {"no data", {}, {10, 10, 10, 10}, ResultNoFrame},
      {"no first GOB", whole(Writer().StartPicture().Bits("1")), {10, 10, 10, 10}, ErrBadCompressedData},
      {"spare bytes and stuffing",
       whole(Writer().StartPicture(2).StartGob(1, 8, 3).Bits("0000 0001 111").Add(Grey(128))),
       {128, 50, 60, 20}},
      {"even group numbers", begun().StartGob(6).Add(Grey(60, 32)).StartGob(4), {40, 20, 20, 60}},
      {"group number too high", whole(begun().StartGob(7).Add(Grey(99))), {40, 50, 60, 20}},
      {"undefined address", damaged(begun().Bits("0000 0010")), {40, 50, 60, 20}},
      {"address too high", damaged(FirstGob().Add(Grey(40, 32))), {20, 50, 60, 20}},
      {"undefined type", damaged(FirstGob().Bits("1 0000 0000 00")), {10, 50, 60, 20}},
      {"undefined type after a skip", damaged(FirstGob().Bits("0011 0000 0000 00")), {20, 50, 60, 20}},
      {"undefined coefficient", damaged(FirstGob().Bits("1 1 1010 0000 0000 0")), {10, 50, 60, 20}},
      {"run too long", damaged(FirstGob().Bits("1 1 1010 10 0000 01").Number(63, 6)), {10, 50, 60, 20}},
      {"64 coefficients", whole(intra_block(64)), {40, 50, 60, 20}},
      {"65 coefficients", whole(intra_block(65)), {10, 50, 60, 20}},
      {"damaged last GOB", whole(begun()).Bits("0000 0010 1"), {40, 50, 60, 10}, ErrBadCompressedData},
      {"the same before the next", whole(begun()).Bits("0000 0010 1").StartPicture(), {40, 50, 60, 10}},
      {"vector outside", whole(FirstGob().Add(outside)), {20, 50, 60, 20}},
  };
  const Bytes first = GreyPicture(10), second = GreyPicture(20);
  for (const auto& [name, data, greys, result] : cases) {
    Decoding decoding;
    // These two fill both frames. The next picture is drawn over the older one, which is why areas
    // left out show 10.
    decoding.Next(first);
    decoding.Next(second);
    EXPECT_EQ(decoding.Next(data), result) << name;
    EXPECT_EQ(decoding.Greys(), greys) << name;
  }
}

TEST(H261Decoder, TellsAPictureThatEndsFromOneThatIsCutShortAtEveryAlignment) {
  // A spare byte takes 9 bits with the flag before it. As 9 is odd, the 32 counts move the end of
  // the picture through all 32 bit positions of a word.
  for (int spare_bytes = 0; spare_bytes < 32; ++spare_bytes) {
    Bytes data = Writer().StartPicture(spare_bytes).StartGob(1).StartGob(3).StartGob(5).Add(Grey(60, 32));
    Decoding decoding;
    EXPECT_EQ(decoding.Next(data), ResultOK) << spare_bytes;
    EXPECT_EQ(decoding.Greys()[3], 60) << spare_bytes;
    // The six blocks of the last macroblock take 10 bits each, 60 in all, so a cut of up to 7
    // bytes, or 56 bits, always falls within it.
    for (int cut = 1; cut < 8; ++cut) {
      data.pop_back();
      EXPECT_EQ(decoding.Next(data), ErrBadCompressedData) << spare_bytes << ", " << cut;
    }
  }
}

TEST(H261Decoder, DecodesTheSameFrameNumberFromTheSameReference) {
  // Level 2 at quantiser 8 becomes 8 x 5 - 1 = 39, and an eighth of that, 4.875, rounds to 5.
  const Bytes brighter = FirstGob().Add({.type = kHasPattern, .pattern = 32, .levels = {{{2}}}});  // By 5.
  Decoding decoding;
  // The second 7 decodes again from the same black reference, so the grey stays 5. Another number,
  // even the lower 3, makes the last picture the reference and adds 5 more.
  for (const auto& [number, grey] : {std::pair{7, 5}, {7, 5}, {8, 10}, {3, 15}}) {
    EXPECT_EQ(decoding.Decode({brighter, true, number}), ResultOK);
    EXPECT_EQ(decoding.Greys()[0], grey);
  }
}

TEST(H261Decoder, WithoutASizeStopsAtDamageAndReadsNoWordBeyondThePicture) {
  // In the last case the damage ends the picture, so the 50 of GOB 3 is never reached. With a
  // known size the decoder would go on there.
  const std::pair<Bytes, std::array<int, 4>> cases[] = {
      {FirstGob().StartGob(3).StartGob(5).Add(Grey(60, 32)).Number(1, 16), {0, 0, 0, 60}},
      {FirstGob().Add(Grey(40)).Zeros(20), {40, 0, 0, 0}},
      {FirstGob().Add(Grey(40)).Bits("0000 0010 1").StartGob(3).Add(Grey(50)), {40, 0, 0, 0}},
  };
  for (const auto& [picture, greys] : cases) {
    // The decoder reads whole words, so the buffer is rounded up to 4 bytes and no further. The
    // 100000 given below is far more than it holds, and reading on would leave the allocation.
    Bytes words(RoundUp<size_t>(picture.size(), 4));
    std::ranges::copy(picture, words.begin());
    Decoding decoding;
    EXPECT_EQ(decoding.Decode({{words.data(), 100000}, false, 1}), ResultOK);
    EXPECT_EQ(decoding.Greys(), greys);
  }
}

}  // namespace
}  // namespace ferrolink::test::h261
