/*
 * Tests the host's text helpers (number parsing, changes in place between counted and zero-ended
 * text, comparison, encoding conversion, byte replacement) and the bit numbering of byte arrays.
 * Counted builds the expected counted texts, while BlockWith and TextIn carry characters into a
 * movable block and back out.
 */
#include <gmock/gmock.h>

#include <array>

#include "host/memory/memory.h"
#include "host/owners.h"
#include "host/text/encoding.h"
#include "tests/support/bytes.h"

namespace ferrolink::host {
namespace {

using Text = std::array<uint8_t, kPascalTextBytes>;

// The length goes in the first byte and the rest stays zero, so comparing whole arrays also checks
// the bytes after the text. The count byte allows at most 255 characters.
Text Counted(std::string_view characters) {
  Text text = {static_cast<uint8_t>(characters.size())};
  std::ranges::copy(characters, text.begin() + 1);
  return text;
}

UniqueBlock<> BlockWith(std::string_view text) { return BlockOf(test::ByteWriter().Text(text).Get()); }

std::string TextIn(const UniqueBlock<>& block) { return {*block, *block + MovableBlockSize(block.get())}; }

TEST(Texts, NumbersBothWays) {
  const std::pair<std::string_view, int32_t> cases[] = {{"", 0},
                                                        {" +42%", 42},
                                                        {"-7.9", -7},
                                                        {"x1", 0},
                                                        {"99999999999999999999", INT32_MAX},
                                                        {"-", 0},
                                                        {"-2147483649", INT32_MIN}};
  for (const auto& [characters, expected] : cases) {
    // Starts at 1 so that an expected 0 must really have been written.
    int32_t value = 1;
    TextToNumber(Counted(characters).data(), &value);
    EXPECT_EQ(value, expected) << characters;
  }
  Text text = {};
  IntegerToText(INT32_MIN, text.data());
  EXPECT_EQ(text, Counted("-2147483648"));
}

TEST(Texts, ChangeFormInPlaceWithinTheLongestText) {
  Text text;
  // No zero byte ends this text, so the conversion has to stop by itself at 255 characters, the
  // most that the count byte can hold.
  text.fill('a');
  text[0] = 'b';
  CToPascalTextInPlace(text.data());
  const std::string longest = 'b' + std::string(254, 'a');
  EXPECT_EQ(text, Counted(longest));
  PascalToCTextInPlace(text.data());
  EXPECT_EQ(reinterpret_cast<const char*>(text.data()), longest);
}

TEST(Texts, CompareByCode) {
  EXPECT_EQ(TextDifference(Counted("ball").data(), Counted("ball").data()), 0);
  EXPECT_EQ(TextDifference(Counted("ball").data(), Counted("balls").data()), -1);
  // Codes compare as unsigned bytes: 0x80 is above 'z' (0x7A), though it would be negative as a
  // signed char.
  EXPECT_EQ(TextDifference(Counted("\x80").data(), Counted("zz").data()), 1);
}

TEST(Texts, ConvertFromTheWindowsSet) {
  // The literal is split because the 'a' after \xC7 would otherwise be read as another hex digit.
  const auto block = BlockWith(
      "\x93\xC7"
      "a\xE9\xFF\x94 \x80\xBD\x81");
  EXPECT_EQ(ConvertTextBlockEncoding(block.get(), 0x501, kHostTextEncoding), ErrBadParameter);
  EXPECT_EQ(ConvertTextBlockEncoding(block.get(), 0x500, kHostTextEncoding), ResultOK);
  EXPECT_EQ(HostTextToUTF8(TextIn(block)), "“Çaéÿ” €??");
}

TEST(Texts, ReplaceBytesEvenWithTheBlocksOwn) {
  const StrictMemory strict;
  const auto block = BlockWith("abcdef");
  // The source lies in the block that is being changed: "def" replaces "b" and gives "adefcdef".
  // Removing two bytes at 4 then leaves "adefef", which the refused call must not alter.
  EXPECT_EQ(ReplaceBytesInBlock(block.get(), 1, 1, *block + 3, 3), ResultOK);
  EXPECT_EQ(ReplaceBytesInBlock(block.get(), 4, 2, nullptr, 0), ResultOK);
  EXPECT_EQ(ReplaceBytesInBlock(block.get(), 2, SIZE_MAX, nullptr, 0), ErrBadParameter);
  EXPECT_EQ(TextIn(block), "adefef");
}

TEST(BitArrays, CountFromTheHighBitOfTheFirstByte) {
  uint8_t bytes[] = {0x00, 0xFF};
  // Bit 1 is 0x40 of the first byte, and bit 15 is 0x01 of the second.
  SetBitInBytes(bytes, 1);
  ClearBitInBytes(bytes, 15);
  EXPECT_THAT(bytes, testing::ElementsAre(0x40, 0xFE));
  EXPECT_TRUE(TestBitInBytes(bytes, 8));
  EXPECT_FALSE(TestBitInBytes(bytes, 6));
}

}  // namespace
}  // namespace ferrolink::host
