// What the BMP, raw, Video 1 and Indeo decompressors answer besides drawing.
#include <gtest/gtest.h>

#include "host/imaging/descriptions.h"
#include "tests/support/blit_sources.h"
#include "tests/support/host.h"
#include "tests/support/indeo3.h"

namespace ferrolink {
namespace {

using namespace ImageCodecCalls;

// The answers are part of what callers rely on, down to which error is given: `ErrBadSelector` and
// `ErrNotImplemented` are told apart for cropping, and a null argument is answered differently by
// codecs that measure and those that do not.
TEST(VideoDecompressors, AnswerTheirQueries) {
  const struct {
    FourCharTag type;
    uint32_t version;
    // Also decides the answer to a null record below: a row that leaves this empty expects
    // `ResultOK`, and any name matches it.
    std::string_view name_start;
    // For the 15 pixels, 60 is four bytes a pixel and 30 is two.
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
    // The first byte of the name is its length, so the text starts one further on. The string
    // takes the rest of the field and needs no terminator.
    EXPECT_TRUE(std::string(info.type_name + 1, std::end(info.type_name)).starts_with(name_start));
    EXPECT_EQ(host::Call(codec, kDescribeCodec, nullptr), name_start.empty() ? ResultOK : ErrBadParameter);

    // Starts at 0 so that a codec that does not measure is also seen to leave it alone.
    int32_t size = 0;
    const auto description = host::NewDescription(type, 5, 3, 16);
    EXPECT_EQ(host::Call(codec, kMeasureCompressedImage, description.get(), nullptr, 0, nullptr, &size),
              expected_size ? ResultOK : ErrNotImplemented);
    EXPECT_EQ(size, expected_size);
    // A codec that does not measure says so whatever its arguments are; one that does refuses a
    // missing result pointer or a missing description.
    const ResultCode without_out = expected_size ? ErrBadParameter : ErrNotImplemented;
    EXPECT_EQ(host::Call(codec, kMeasureCompressedImage, description.get(), nullptr, 0, nullptr, nullptr),
              without_out);
    EXPECT_EQ(host::Call(codec, kMeasureCompressedImage, nullptr, nullptr, 0, nullptr, &size), without_out);
  }
}

// What each asks of the destination as a sequence begins: a pixel size, a margin to whole blocks, one band
// for the whole picture, and its capability flags.
TEST(VideoDecompressors, NegotiateTheirDestinations) {
  // Cannot be -1, which is a table ID that some of the rows set.
  constexpr int16_t kOwnTable = 0;  // The description's own colour table ID stays.
  const struct {
    FourCharTag type;
    int depth, width, height;
    // For the BMP rows an ID of 32 + depth becomes the pixel size itself: 36 at depth 4 asks for
    // 36. An ID that does not fit the depth is passed over, so 40 at depth 4 asks for 4. With -1
    // the depth decides, and 24 is raised to 32.
    int16_t table_id;
    PixelFormat source;  // The raw blitter's, from its `pxfm`.
    uint32_t flags;
    // The margins are what is missing to the next whole block: Video 1 takes 5 x 3 to 8 x 4 with 3
    // and 1, and H.261 takes 180 x 150 to 184 x 152 with 4 and 2. Indeo evens the width alone, 7
    // to 8.
    int16_t pixel_size, extend_width, extend_height;
    PixelFormat destination = kFormatARGB;
    // The order counts as well: H.261 and Indeo list the same two formats the opposite way round.
    std::vector<PixelFormat> offered = {};  // Up to the 0 that ends the list; none when no list is given.
  } cases[] = {
      {"h261"_tag, 24, 180, 150, kOwnTable, 0, 0x1020, 32, 4, 2, kFormatARGB, {kFormatYUVU, kFormatYUVS}},
      {"h261"_tag, 24, 176, 144, kOwnTable, 0, 0x1020, 32, 0, 0, kFormatARGB, {kFormatYUVU, kFormatYUVS}},
      {"h261"_tag, 24, 9, 17, kOwnTable, 0, 0x1020, 32, 7, 7, kFormatARGB, {kFormatYUVU, kFormatYUVS}},
      {"msvc"_tag, 16, 5, 3, kOwnTable, 0, 0, 16, 3, 1},
      {"msvc"_tag, 8, 6, 8, kOwnTable, 0, 0, 8, 2, 0},
      {"msvc"_tag, 16, 7, 6, kOwnTable, 0, 0, 16, 1, 2},
      {"msvc"_tag, 8, 4, 5, kOwnTable, 0, 0, 8, 0, 3},
      {"msvc"_tag, 16, 3, 4, kOwnTable, 0, 0, 16, 1, 0},
      {"msvc"_tag, 24, 4, 4, kOwnTable, 0, 0, 16, 0, 0},  // Every depth but 8 asks for 16 bits.
      // Pixels go out in pairs. The host chooses the pixel size from the formats.
      {"IV32"_tag, 24, 7, 3, kOwnTable, 0, 0, 0, 1, 0, kFormatARGB, {kFormatYUVS, kFormatYUVU}},
      {"IV32"_tag, 24, 8, 5, kOwnTable, 0, 0, 0, 0, 0, kFormatARGB, {kFormatYUVS, kFormatYUVU}},
      {"WRLE"_tag, 1, 7, 3, 33, 0, 0, 33, 0, 0},
      {"WRLE"_tag, 4, 7, 3, 36, 0, 0, 36, 0, 0},
      {"WRLE"_tag, 8, 7, 3, 40, 0, 0, 40, 0, 0},
      {"WRLE"_tag, 8, 7, 3, -1, 0, 0, 8, 0, 0},
      {"WRLE"_tag, 4, 7, 3, 40, 0, 0, 4, 0, 0},
      {"WRLE"_tag, 16, 7, 3, -1, 0, 0, 16, 0, 0},
      {"WRLE"_tag, 24, 7, 3, -1, 0, 0, 32, 0, 0},
      {"WRLE"_tag, 32, 7, 3, -1, 0, 0, 32, 0, 0},
      {"WRLE"_tag, 36, 7, 3, -1, 0, 0, 36, 0, 0},
      {"WRLE"_tag, 40, 7, 3, -1, 0, 0, 40, 0, 0},
      // The raw blitter offers the source's own format unless it can widen or pack it into the destination's.
      {"blit"_tag, 8, 7, 3, kOwnTable, 8, 0x600, 0, 0, 0, kFormatARGB, {kFormatARGB}},
      {"blit"_tag, 8, 7, 3, kOwnTable, 8, 0x400, 0, 0, 0, kFormatIndexed8, {8}},  // Indexes need no lookup.
      {"blit"_tag, 16, 7, 3, kOwnTable, kFormatL555, 0x400, 0, 0, 0, kFormatARGB, {kFormatL555}},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << one.type << std::dec << ", depth " << one.depth << ", "
                                    << one.width << " x " << one.height << ", table " << one.table_id);
    const host::UniqueInstance codec = test::Open(kImageDecompressorType, one.type);
    // The raw blitter is described by its source format; the depth in its rows serves just the
    // trace.
    const auto description = one.type == "blit"_tag
                                 ? test::DescribeBlit(one.source, one.width, one.height)
                                 : host::NewDescription(one.type, one.width, one.height, one.depth);
    if (one.table_id != kOwnTable) (*description.get())->color_table_id = one.table_id;
    const auto world = host::World::Make(one.destination, one.width, one.height);
    // Cleared first, so that a field the codec leaves alone reads as 0 and not as a leftover.
    CodecCapsRecord caps = {};
    DecompressParamBlock params = {.description = description.get(),
                                   .capabilities = &caps,
                                   .destination = world->Map(),
                                   .destination_rect = world->Bounds()};
    // These three are asked through the base decompressor's own call; the BMP decompressor and the
    // raw blitter take the image codec's request directly. Both calls get the same parameter block
    // and answer in it and in `caps`.
    const bool on_base = one.type == "h261"_tag || one.type == "msvc"_tag || one.type == "IV32"_tag;
    EXPECT_EQ(
        host::Call(codec.get(),
                   on_base ? BaseCodecCalls::kNegotiateDestination : ImageCodecCalls::kCheckDecompressRequest,
                   &params),
        ResultOK);
    EXPECT_EQ(caps.flags, one.flags);
    EXPECT_EQ(caps.wanted_pixel_size, one.pixel_size);
    EXPECT_EQ(caps.extend_width, one.extend_width);
    EXPECT_EQ(caps.extend_height, one.extend_height);
    // The band is the height of the picture without its margin: 3 for the 5 x 3 picture, although
    // that is extended to 4 lines.
    EXPECT_EQ(caps.band_minimum, one.height);
    EXPECT_EQ(caps.band_increment, one.height);
    std::vector<PixelFormat> offered;
    // `wanted_formats` points to a pointer to the list, hence the double step. Without a list
    // `offered` stays empty, as the rows that name no formats expect.
    if (params.wanted_formats) {
      for (const PixelFormat* format = *params.wanted_formats; *format; ++format) offered.push_back(*format);
    }
    EXPECT_EQ(offered, one.offered);
  }
}

// A picture without pixels is refused when it is drawn, even where no line of it would be.
TEST(VideoDecompressors, RefuseAPictureWithoutPixels) {
  // One plane stands in for all three of the frame.
  const test::Bytes plane = test::IndeoPlaneWriter().Tree({2, 2, 0});
  const struct {
    FourCharTag type;
    test::Bytes frame;
  } codecs[] = {
      {"WRLE"_tag, {0, 1}},
      {"blit"_tag, test::Bytes(16)},
      {"msvc"_tag, {0x00, 0xFC}},
      {"IV32"_tag, test::IndeoFrame({plane, plane, plane})},
  };
  for (const auto& [type, frame] : codecs) {
    const host::UniqueInstance codec = test::Open(kImageDecompressorType, type);
    // Each side is 0 in turn, since a check of the height alone would let a picture of no width
    // through.
    for (const auto& [width, height] : {std::pair{4, 0}, {0, 4}}) {
      SCOPED_TRACE(testing::Message() << std::hex << type << std::dec << ", " << width << " x " << height);
      // Indeo gets a destination in one of the formats it offers, so that the format is not what
      // gets refused.
      const test::Canvas canvas(type == "IV32"_tag ? kFormatYUVS : 16, width, height);
      const auto description = type == "blit"_tag ? test::DescribeBlit(16, width, height)
                                                  : host::NewDescription(type, width, height, 16);
      // Loops over no lines would simply end and report success; the error shows that the size is
      // checked for itself.
      EXPECT_EQ(canvas.DrawStraight(codec.get(), description.get(), frame), ErrBadParameter);
    }
  }
}

}  // namespace
}  // namespace ferrolink
