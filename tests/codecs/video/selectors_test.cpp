// What the BMP, raw, Video 1 and Indeo decompressors answer besides drawing.
#include <gtest/gtest.h>

#include "host/imaging/descriptions.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

using namespace ImageCodecCalls;

TEST(VideoDecompressors, AnswerTheirQueries) {
  const struct {
    FourCharTag type;
    uint32_t version;
    std::string_view name_start;
    int32_t size;  // Of a picture of 5 x 3; 0 when it is not measured.
    ResultCode crop;
  } codecs[] = {
      {"WRLE"_tag, 0x2000F, "BMP", 0, ErrNotImplemented},
      {"blit"_tag, 0x200018, "", 0, ErrNotImplemented},
      {"msvc"_tag, 0x3000B, "Microsoft Video 1", 60, ErrBadSelector},
      {"IV32"_tag, 2, "Intel Indeo", 30, ErrNotImplemented},
  };
  for (const auto& [type, version, name_start, expected_size, crop] : codecs) {
    SCOPED_TRACE(version);
    const host::UniqueInstance instance = test::Open(kImageDecompressorType, type);
    const ComponentInstance codec = instance.get();
    EXPECT_EQ(host::Call(codec, kVersion), version);
    EXPECT_TRUE(host::Call(codec, kSupportsSelector, kDecompressBand));
    EXPECT_EQ(host::Call(codec, kCompressBand, nullptr), ErrBadSelector);
    EXPECT_EQ(host::Call(codec, kCropCompressedData, nullptr, 0, 0, 0, 0, 0, 0, 0, 0), crop);

    CodecInfoRecord info = {};
    EXPECT_EQ(host::Call(codec, kDescribeCodec, &info), ResultOK);
    EXPECT_TRUE(std::string(info.type_name + 1, std::end(info.type_name)).starts_with(name_start));
    EXPECT_EQ(host::Call(codec, kDescribeCodec, nullptr), name_start.empty() ? ResultOK : ErrBadParameter);

    int32_t size = 0;
    const auto description = host::NewDescription(type, 5, 3, 16);
    EXPECT_EQ(host::Call(codec, kMeasureCompressedImage, description.get(), nullptr, 0, nullptr, &size),
              expected_size ? ResultOK : ErrNotImplemented);
    EXPECT_EQ(size, expected_size);
  }
}

}  // namespace
}  // namespace ferrolink
