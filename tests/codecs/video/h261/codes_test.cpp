// The test coder shares the code lists, so a slip in them would not show in a picture. These tests hold
// them against the shape that the standard's tables have.
#include "codecs/video/h261/codes.h"

#include <gmock/gmock.h>

#include <map>

#include "tests/support/h261_coder.h"

namespace ferrolink::test::h261 {
namespace {

template <class Value, size_t kCount>
void ExpectCompleteWith(const Code<Value> (&table)[kCount], std::vector<Codeword> words) {
  for (const auto& code : table) words.push_back(code.word);
  constexpr int kLongest = 13;
  std::vector<int> uses(1 << kLongest);
  for (const auto [bits, length] : words) {
    for (uint32_t rest = 0; rest < 1u << (kLongest - length); ++rest)
      ++uses[bits << (kLongest - length) | rest];
  }
  EXPECT_EQ(std::ranges::count(uses, 1), std::ssize(uses));
}

TEST(H261Codes, ArePrefixFreeAndLeaveOnlyTheKnownGaps) {
  ExpectCompleteWith(kMbaCodes, {"0000 0000", "0000 0001 0", "0000 0001 10", "0000 0001 110", "0000 0010"});
  ExpectCompleteWith(kMtypeCodes, {"0000 0000 00"});
  ExpectCompleteWith(kMvdCodes, {"0000 000", "0000 0010", "0000 0011 000"});
  ExpectCompleteWith(kCbpCodes, {"0000 0000"});
  ExpectCompleteWith(kTcoeffCodes, {"0000 0000 0"});
}

double AsFraction(Codeword word) { return static_cast<double>(word.bits) / (1 << word.length); }

// With completeness and the lengths, falling order leaves only one possible list.
TEST(H261Codes, AddressesAndVectorsFollowOneFallingSeries) {
  const std::string_view lengths = "133445577888888AAAAAABBBBBBBBBBBB";
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(kMbaCodes[i].value, i + 1);
    EXPECT_EQ(kMbaCodes[i].word.length, std::stoi(std::string(1, lengths[i]), nullptr, 16));
    EXPECT_GT(AsFraction(kMbaCodes[i].word), AsFraction(kMbaCodes[i + 1].word));
  }
  // The differences 0, -1, 1, -2, 2 and so on have the codes of the increments 1, 2, 3, 4, 5.
  for (int difference = -16; difference < 16; ++difference) {
    const auto& code = kMvdCodes[difference + 16];
    const Codeword same = kMbaCodes[difference < 0 ? -2 * difference - 1 : 2 * difference].word;
    EXPECT_EQ(std::tuple(code.value, code.word.bits, code.word.length),
              std::tuple(difference, same.bits, same.length));
  }
}

// Patterns that differ only by a turn or a mirroring of the luminance blocks, or by an exchange of Cb and
// Cr, are about as likely as each other.
TEST(H261Codes, EveryPatternHasACodeAsLongAsThoseOfItsLike) {
  std::map<int, int> lengths;
  for (const auto& [pattern, word] : kCbpCodes) lengths[pattern] = word.length;
  ASSERT_EQ(lengths.size(), std::size(kCbpCodes));
  ASSERT_EQ(std::tuple(lengths.size(), lengths.begin()->first, lengths.rbegin()->first),
            std::tuple(63u, 1, 63));
  for (const auto& [pattern, length] : lengths) {
    const int mirrored = (pattern & 0b101000) >> 1 | (pattern & 0b010100) << 1 | (pattern & 3);
    const int turned = (pattern & 0b010000) >> 1 | (pattern & 0b001000) << 1 | (pattern & 0b100111);
    const int exchanged = (pattern & 2) >> 1 | (pattern & 1) << 1 | (pattern & 0b111100);
    for (const int like : {mirrored, turned, exchanged}) EXPECT_EQ(lengths.at(like), length) << pattern;
  }
}

TEST(H261Codes, EachRunHasItsLevelsWithCodesThatNeverShorten) {
  std::vector<std::vector<int>> lengths(27);
  for (const auto& [value, word] : std::span(kTcoeffCodes).subspan(2)) {
    lengths.at(value.run).push_back(word.length);
    EXPECT_EQ(value.level, std::ssize(lengths[value.run]));
  }
  const size_t levels[] = {15, 7, 5, 4, 3, 3, 2, 2, 2, 2, 2};
  for (size_t run = 0; run < lengths.size(); ++run) {
    ASSERT_EQ(lengths[run].size(), run < std::size(levels) ? levels[run] : 1);
    EXPECT_TRUE(std::ranges::is_sorted(lengths[run])) << run;
    EXPECT_GE(lengths[run][0], lengths[run ? run - 1 : 0][0]) << run;
  }
}

// The value, and how many bits it took, whether zeros or ones follow.
template <class Read>
void ExpectRead(Read read, Codeword word, int value) {
  for (const int filler : {0, -1}) {
    const Bytes bytes = Writer().Bits(word).Number(filler, 32 - word.length);
    H261BitReader in(bytes);
    EXPECT_EQ(read(in), value) << word.bits << " in " << word.length << " bits";
    EXPECT_EQ(32 - in.Remaining(), word.length) << value;
  }
}

TEST(H261Codes, AreFoundByTheReaders) {
  for (const auto& [value, word] : kMbaCodes) ExpectRead(H261ReadMba, word, value);
  for (const auto& [value, word] : kMtypeCodes) ExpectRead(H261ReadMtype, word, value);
  for (const auto& [value, word] : kMvdCodes) ExpectRead(H261ReadMvd, word, value);
  for (const auto& [value, word] : kCbpCodes) ExpectRead(H261ReadCbp, word, value);

  const auto tcoeff = [](H261BitReader& in) {
    const RunLevel code = H261ReadTcoeff(in);
    return code.run * 100 + code.level;
  };
  for (const auto& [value, word] : kTcoeffCodes) {
    ExpectRead(tcoeff, value.level ? word.Followed(false) : word, value.run * 100 + value.level);
    ExpectRead(tcoeff, value.level ? word.Followed(true) : word, value.run * 100 - value.level);
  }

  ExpectRead(H261ReadMba, "0000 0000 0000 0001", kMbaStartCode);
  for (const Codeword gap : {"0000 0000 0000 0010", "0000 0001 000", "0000 0001 110", "0000 0010"})
    ExpectRead(H261ReadMba, gap, kUndefinedMba);
  for (const Codeword gap : {"0000 0000", "0000 0001", "0000 0010", "0000 0011 000"})
    ExpectRead(H261ReadMvd, gap, -1);
  ExpectRead(H261ReadMtype, "0000 0000 00", kUndefinedMtype);
  ExpectRead(H261ReadCbp, "0000 0000 1", 255);
  ExpectRead(tcoeff, "0000 0000 0", kUndefinedRun * 100);
}

}  // namespace
}  // namespace ferrolink::test::h261
