#include <gtest/gtest.h>

#include "frame/bit_reader.h"
#include "tests/support/bytes.h"

namespace ferrolink {
namespace {

TEST(ByteReader, ReadsBothOrdersAndRemembersRunningShort) {
  const test::Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ByteReader in(bytes);
  EXPECT_EQ(in.Big32(), 0x01020304u);
  EXPECT_EQ(in.Little16(), 0x0605);
  EXPECT_FALSE(in.RanShort());
  EXPECT_EQ(in.Big32(), 0u);
  EXPECT_TRUE(in.RanShort());
  EXPECT_EQ(in.Byte(), 0) << "nothing is read after a short read";
  EXPECT_TRUE(ByteReader(bytes).Take(SIZE_MAX).empty());
}

template <BitOrder kOrder>
void ExpectFieldsMatchSingleBits() {
  const test::Bytes bytes = test::Random().Noise(13);
  constexpr bool kHighFirst = kOrder == BitOrder::kMostSignificantFirst;
  const auto bit = [&](size_t at) -> uint32_t {
    return at / 8 < bytes.size() ? bytes[at / 8] >> (kHighFirst ? 7 - at % 8 : at % 8) & 1 : 0;
  };
  for (size_t start = 0; start < bytes.size() * 8 + 9; ++start) {
    for (int count = 0; count <= 32; ++count) {
      uint32_t expected = 0;
      for (int i = 0; i < count; ++i) expected |= bit(start + i) << (kHighFirst ? count - 1 - i : i);
      BitReader<kOrder> in(bytes);
      in.Seek(start);
      ASSERT_EQ(in.Read(count), expected) << count << " bits at " << start;
      ASSERT_EQ(in.RanShort(), start + count > bytes.size() * 8);
    }
  }
}

TEST(BitReader, EveryFieldMatchesItsSingleBitsUpToAndPastTheEnd) {
  ExpectFieldsMatchSingleBits<BitOrder::kMostSignificantFirst>();
  ExpectFieldsMatchSingleBits<BitOrder::kLeastSignificantFirst>();
}

}  // namespace
}  // namespace ferrolink
