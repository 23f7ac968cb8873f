/*
 * Checks the readers that take compressed frames apart, first over whole buffers and then over
 * data that a callback announces piece by piece. ByteReader and BitReader give 0 for what lies
 * past the end and raise a flag, so value and flag are tested together. FrameData returns a status
 * instead, and its requests to the load procedure are logged and compared.
 */
#include <gtest/gtest.h>

#include "frame/bit_reader.h"
#include "frame/frame_data.h"
#include "host/imaging/descriptions.h"
#include "tests/support/bytes.h"

namespace ferrolink {
namespace {

TEST(ByteReader, ReadsBothOrdersAndRemembersRunningShort) {
  const test::Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ByteReader in(bytes);
  EXPECT_EQ(in.Big32(), 0x01020304u);
  EXPECT_EQ(in.Little16(), 0x0605);
  EXPECT_FALSE(in.RanShort());
  // Three bytes are left for a four-byte read, so it gives 0 rather than a part of them. From then
  // on the flag stays up and even the byte 7, which is still there, is withheld.
  EXPECT_EQ(in.Big32(), 0u);
  EXPECT_TRUE(in.RanShort());
  EXPECT_EQ(in.Byte(), 0) << "nothing is read after a short read";
  EXPECT_TRUE(ByteReader(bytes).Take(SIZE_MAX).empty());
}

template <BitOrder kOrder>
void ExpectFieldsMatchSingleBits() {
  const test::Bytes bytes = test::Random().Noise(13);
  constexpr bool kHighFirst = kOrder == BitOrder::kMostSignificantFirst;
  // Bits past the end count as 0, so a field that straddles the end must keep its real bits in
  // their proper places.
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
      // The 13 bytes hold 104 bits: a field of no bits at 104 still fits, while at 105 the
      // position alone makes the reader run short.
      ASSERT_EQ(in.RanShort(), start + count > bytes.size() * 8);
    }
  }
}

TEST(BitReader, EveryFieldMatchesItsSingleBitsUpToAndPastTheEnd) {
  ExpectFieldsMatchSingleBits<BitOrder::kMostSignificantFirst>();
  ExpectFieldsMatchSingleBits<BitOrder::kLeastSignificantFirst>();
}

// Passing over data that arrive in pieces asks for a piece at a time, 4096 bytes unless the caller's buffer
// says, and nothing once the frame's size is used up.
TEST(FrameData, PassesOverPiecesUpToTheEndOfTheFrame) {
  const test::Bytes bytes(10000);
  const auto description = host::NewDescription("test"_tag, 1, 1, 8);
  (*description.get())->data_size = static_cast<int32_t>(bytes.size());
  std::vector<int32_t> asked;
  const DataProcRecord load = {[](const uint8_t**, int32_t count, Slot list) {
                                 FromSlot<std::vector<int32_t>&>(list).push_back(count);
                                 return ResultOK;
                               },
                               ToSlot(&asked)};
  const struct {
    int32_t buffer_size;
    std::vector<int32_t> pieces;
  } cases[] = {{0, {4096, 4096, 1808}}, {-1, {4096, 4096, 1808}}, {3000, {3000, 3000, 3000, 1000}}};
  for (const auto& [buffer_size, pieces] : cases) {
    asked.clear();
    FrameData data = FrameData::InPieces(bytes.data(), buffer_size, load, description.get());
    EXPECT_EQ(data.Skip(bytes.size()), ResultOK) << buffer_size;
    EXPECT_EQ(asked, pieces) << buffer_size;
    ByteReader rest;
    EXPECT_EQ(data.Peek(4, rest), ResultOK);
    EXPECT_TRUE(rest.AtEnd());
    // With the frame used up, this fails without another call to the load procedure.
    EXPECT_EQ(data.Skip(1), ErrBadCompressedData);
    EXPECT_EQ(asked, pieces) << buffer_size;
  }
}

}  // namespace
}  // namespace ferrolink
