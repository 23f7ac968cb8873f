/*
 * Sends the smc compressor the calls that ask about it without coding an image: selectors,
 * description, sizes and qualities. Each test opens its own instance through the fixture.
 */
#include <gtest/gtest.h>

#include "host/memory/memory.h"
#include "tests/support/host.h"

namespace ferrolink::graphics {
namespace {

using namespace ImageCodecCalls;
using host::Call;

class GraphicsQueries : public testing::Test {
 protected:
  const host::UniqueInstance instance = test::Open(kImageCompressorType, "smc "_tag);
  // Must follow `instance`, which it reads when it is initialised and which owns it.
  const ComponentInstance codec = instance.get();
};

TEST_F(GraphicsQueries, ServesDelegatesAndRefuses) {
  EXPECT_EQ(Call(codec, kVersion), 0x30015u);
  for (const int16_t known : {5, 0x203}) EXPECT_TRUE(Call(codec, kSupportsSelector, known)) << known;
  for (const int16_t refused : {-6, 9, 0x13, 41})
    EXPECT_EQ(test::Send(codec, refused), 0x80008002) << refused;
  EXPECT_FALSE(Call(codec, kSupportsSelector, 0x13));
}

TEST_F(GraphicsQueries, TheDecompressorDescribesItselfAsTheCompressorDoesEvenAfterAPurge) {
  const auto decompressor = test::Open(kImageDecompressorType, "smc "_tag);
  const host::StrictMemory memory;
  for (const ComponentInstance asked : {codec, decompressor.get(), codec}) {
    CodecInfoRecord info = {};
    ASSERT_EQ(Call(asked, kDescribeCodec, &info), ResultOK);
    // type_name starts with a length byte, so the text begins one byte later.
    EXPECT_STREQ(reinterpret_cast<const char*>(info.type_name + 1), "Graphics");
    EXPECT_EQ(info.minimum_width, 1);
  }
  EXPECT_EQ(Call(codec, kDescribeCodec, nullptr), ErrBadParameter);
}

TEST_F(GraphicsQueries, SizesAndQualities) {
  const auto worst_case = [&](Rect16 rect) {
    int32_t size = 0;
    const ResultCode error = Call(codec, kWorstCaseCompressedSize, nullptr, &rect, 8, 0, &size);
    return error ? error : size;
  };
  // A row of 160 blocks takes 16 colours a block, 160 / 16 = 10 op bytes and one more. There are
  // 120 rows, and the header adds 4.
  EXPECT_EQ(worst_case({0, 0, 480, 640}), (160 * 16 + 10 + 1) * 120 + 4);
  // 5 by 5 pixels touch 2 by 2 blocks: (2 * 16 + 0 + 1) * 2 + 4 = 70.
  EXPECT_EQ(worst_case({10, 10, 15, 15}), 70);
  EXPECT_EQ(worst_case({0, 0, 8, 0}), (0 + 0 + 1) * 2 + 4);  // Of no width, 8 lines high.
  // 16384 blocks each way would come to over 4 billion bytes, more than an int32_t holds.
  EXPECT_EQ(worst_case({INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX}), ErrBadParameter);

  // After the flags byte come three bytes of length, high byte first: 0x000100 is 256.
  const uint8_t header[] = {0xA0, 0, 1, 0};
  int32_t size = 0;
  EXPECT_EQ(Call(codec, kMeasureCompressedImage, nullptr, header, 4, nullptr, &size), ResultOK);
  EXPECT_EQ(size, 256);
  EXPECT_EQ(Call(codec, kMeasureCompressedImage, nullptr, header, 0, nullptr, &size), ResultOK);  // Unsized.
  EXPECT_EQ(size, 256);
  EXPECT_EQ(Call(codec, kMeasureCompressedImage, nullptr, header + 1, 3, nullptr, &size),
            ErrBadCompressedData);
  EXPECT_EQ(Call(codec, kMeasureCompressedImage, nullptr, header, 4, nullptr, nullptr), ErrBadParameter);

  for (const CodecQuality asked : {0, 512}) {
    CodecQuality spatial = asked, temporal = asked;
    EXPECT_EQ(Call(codec, kEstimateCompressTime, nullptr, nullptr, 8, &spatial, &temporal, nullptr),
              ResultOK);
    // The spatial quality comes back as 1024 for both values. The temporal one stays 0 for 0 and
    // becomes 1024 for 512.
    EXPECT_EQ(spatial, 1024u);
    EXPECT_EQ(temporal, 2 * asked);
  }
}

}  // namespace
}  // namespace ferrolink::graphics
