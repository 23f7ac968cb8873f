// What the BMP, raw, Video 1 and Indeo decompressors answer besides drawing.
#include <gtest/gtest.h>

#include "host/imaging/descriptions.h"
#include "tests/support/blit_sources.h"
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

// What each asks of the destination as a sequence begins: a pixel size, a margin to whole blocks, one band
// for the whole picture, and its capability flags.
TEST(VideoDecompressors, NegotiateTheirDestinations) {
  constexpr int16_t kOwnTable = 0;  // The description's own colour table ID stays.
  const struct {
    FourCharTag type;
    int depth, width, height;
    int16_t table_id;
    PixelFormat source;  // The raw blitter's, from its `pxfm`.
    uint32_t flags;
    int16_t pixel_size, extend_width, extend_height;
    PixelFormat destination = kFormatARGB;
  } cases[] = {
      {"h261"_tag, 24, 180, 150, kOwnTable, 0, 0x1020, 32, 4, 2},
      {"h261"_tag, 24, 176, 144, kOwnTable, 0, 0x1020, 32, 0, 0},
      {"h261"_tag, 24, 9, 17, kOwnTable, 0, 0x1020, 32, 7, 7},
      {"msvc"_tag, 16, 5, 3, kOwnTable, 0, 0, 16, 3, 1},
      {"msvc"_tag, 8, 6, 8, kOwnTable, 0, 0, 8, 2, 0},
      {"msvc"_tag, 16, 7, 6, kOwnTable, 0, 0, 16, 1, 2},
      {"WRLE"_tag, 1, 7, 3, 33, 0, 0, 33, 0, 0},
      {"WRLE"_tag, 4, 7, 3, 36, 0, 0, 36, 0, 0},
      {"WRLE"_tag, 8, 7, 3, 40, 0, 0, 40, 0, 0},
      {"WRLE"_tag, 8, 7, 3, -1, 0, 0, 8, 0, 0},
      {"WRLE"_tag, 4, 7, 3, 40, 0, 0, 4, 0, 0},
      {"WRLE"_tag, 16, 7, 3, -1, 0, 0, 16, 0, 0},
      {"WRLE"_tag, 24, 7, 3, -1, 0, 0, 32, 0, 0},
      {"WRLE"_tag, 32, 7, 3, -1, 0, 0, 32, 0, 0},
      {"WRLE"_tag, 40, 7, 3, -1, 0, 0, 40, 0, 0},
      {"blit"_tag, 8, 7, 3, kOwnTable, 8, 0x600, 0, 0, 0},
      {"blit"_tag, 8, 7, 3, kOwnTable, 8, 0x400, 0, 0, 0, kFormatIndexed8},  // Indexes need no lookup.
      {"blit"_tag, 16, 7, 3, kOwnTable, kFormatL555, 0x400, 0, 0, 0},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << one.type << std::dec << ", depth " << one.depth << ", "
                                    << one.width << " x " << one.height << ", table " << one.table_id);
    const host::UniqueInstance codec = test::Open(kImageDecompressorType, one.type);
    const auto description = one.type == "blit"_tag
                                 ? test::DescribeBlit(one.source, one.width, one.height)
                                 : host::NewDescription(one.type, one.width, one.height, one.depth);
    if (one.table_id != kOwnTable) (*description.get())->color_table_id = one.table_id;
    const auto world = host::World::Make(one.destination, one.width, one.height);
    CodecCapsRecord caps = {};
    DecompressParamBlock params = {.description = description.get(),
                                   .capabilities = &caps,
                                   .destination = world->Map(),
                                   .destination_rect = world->Bounds()};
    const bool on_base = one.type == "h261"_tag || one.type == "msvc"_tag;
    EXPECT_EQ(
        host::Call(codec.get(),
                   on_base ? BaseCodecCalls::kNegotiateDestination : ImageCodecCalls::kCheckDecompressRequest,
                   &params),
        ResultOK);
    EXPECT_EQ(caps.flags, one.flags);
    EXPECT_EQ(caps.wanted_pixel_size, one.pixel_size);
    EXPECT_EQ(caps.extend_width, one.extend_width);
    EXPECT_EQ(caps.extend_height, one.extend_height);
    EXPECT_EQ(caps.band_minimum, one.height);
    EXPECT_EQ(caps.band_increment, one.height);
  }
}

}  // namespace
}  // namespace ferrolink
