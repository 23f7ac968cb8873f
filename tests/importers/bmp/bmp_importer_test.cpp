/*
 * Opens BMP files, built in memory or read from sample folders, through the host's picture calls,
 * and checks the status, the image description, the reported data range and the drawn pixels. Many
 * tests go through Opened, which keeps the block, the open picture and the status together, so
 * that a test can go on asking the importer after the open. The later tests change the bytes under
 * an open importer, send it raw selectors, put another component in front of it as its target, and
 * repeat a whole open and draw under a memory check.
 */
#include <gtest/gtest.h>

#include "host/components/host_component.h"
#include "host/data/references.h"
#include "host/pictures/pictures.h"
#include "tests/support/bmp_files.h"
#include "tests/support/canvas.h"
#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/png.h"

namespace ferrolink::bmp_importer {
namespace {

using namespace GraphicsImporterCalls;
using host::Call;
using test::BMPFile;
using test::Bytes;
using test::ByteWriter;

// A file in memory, opened.
struct Opened {
  // Members are set up in the order of their declaration, so the block exists before the reference
  // to it is made, and the picture before the open fills it. The reference is a temporary that
  // goes when the open returns; the block stays.
  explicit Opened(const Bytes& file, std::string_view name = {})
      : block(host::BlockOf(file)),
        status(
            host::OpenPicture(host::BlockReference(block.get(), name).get(), kBlockReferenceType, picture)) {}

  std::optional<Bytes> Extension(FourCharTag type) const {
    return host::FindExtension(picture.description.get(), type);
  }
  // Starts from ones, so that a refused picture's expected zeros show that the call wrote them.
  // The call's own result is dropped.
  std::pair<uint32_t, uint32_t> Data() const {
    std::pair<uint32_t, uint32_t> data = {1, 1};
    Call(picture.importer.get(), kLocateImageData, &data.first, &data.second);
    return data;
  }

  // Declared before the picture, so it is destroyed after it and the importer does not outlive the
  // bytes it reads.
  host::UniqueBlock<> block;
  host::Picture picture;
  // What the open returned. Check it before using the picture's description.
  ResultCode status;
};

TEST(BMPImporter, DrawsEveryGoodSampleAsExpected) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "bmp");
  int count = 0;
  for (const std::filesystem::path& file : std::filesystem::directory_iterator(folder / "good")) {
    SCOPED_TRACE(file.filename().string());
    host::Picture picture;
    host::UniqueWorld world;
    ASSERT_EQ(host::OpenPictureFile(file, picture), ResultOK);
    ASSERT_EQ(host::DrawPicture(picture, kFormatARGB, world), ResultOK);
    // Sixteen-bit pixels can be widened to eight bits in more than one way: a five-bit 31 becomes
    // 248 by a shift and 255 by scaling, 7 apart and so within 8. Other depths must match exactly.
    const int tolerance = (*picture.description)->depth == 16 ? 8 : 0;
    const Bytes expected = test::ReadPNG(folder / "expected" / file.filename().replace_extension("png"));
    // Arrays of different length compare as unequal, so a picture with the wrong number of pixels
    // fails too. The samples are taken as int, which lets the difference go below zero.
    EXPECT_TRUE(std::ranges::equal(world->ToRGB(), expected,
                                   [&](int a, int b) { return std::abs(a - b) <= tolerance; }));
    ++count;
  }
  // Without this count an empty or partly filled folder would pass.
  EXPECT_EQ(count, 27);
}

TEST(BMPImporter, GivesASmallPictureOrAnErrorForEveryBadSample) {
  FERROLINK_SAMPLE_OR_SKIP(folder, "bmp/bad");
  std::map<std::string, ResultCode> results;
  for (const std::filesystem::path& file : std::filesystem::directory_iterator(folder)) {
    host::Picture picture;
    host::UniqueWorld world;
    // The reference stays bound to the map's entry, so the result of drawing below replaces that
    // of opening. A name thus ends with the first error met, or with ResultOK when both steps went
    // well.
    ResultCode& result = results[file.stem().string()] = host::OpenPictureFile(file, picture);
    if (result) continue;
    ASSERT_EQ(host::PictureOf(picture.description.get()), Rect16::OfSize(127, 64)) << file;
    result = host::DrawPicture(picture, kFormatARGB, world);
  }
  // The key is the name without its extension, so two files that differ only in extension would
  // share one entry and lower this count.
  EXPECT_EQ(results.size(), 20u);
  // These fail in opening or in drawing; the map does not tell which.
  for (const char* name : {"reallybig", "shortfile", "badbitcount", "badrle"}) {
    EXPECT_EQ(results.at(name), ErrBadCompressedData) << name;
  }
  for (const char* name : {"badfilesize", "badbitssize", "baddens1", "badwidth"}) {
    EXPECT_EQ(results.at(name), ResultOK) << name;
  }
}

TEST(BMPImporter, DescribesATopDownPictureForTheDecompressor) {
  const host::Colors colors = test::DistinctColors(3);
  const Opened opened(
      BMPFile{.width = 5, .height = -7, .bits = 4, .compression = 2, .colors_used = 3, .palette = colors}
          .Build());
  ASSERT_EQ(opened.status, ResultOK);
  const ImageDescRecord image = **opened.picture.description;
  EXPECT_EQ(std::tuple(image.codec_type, image.vendor, image.spatial_quality, image.frame_count),
            std::tuple("WRLE"_tag, "krvn"_tag, 1024, 1));
  EXPECT_EQ(std::tuple(image.width, image.height, image.depth, image.vertical_resolution),
            std::tuple(5, 7, 4, 0x480000));
  // The name starts with its length, 3, followed by the characters.
  EXPECT_EQ(Bytes(image.name, image.name + 4), (Bytes{3, 'B', 'M', 'P'}));
  EXPECT_EQ(host::DescriptionColors(opened.picture.description.get()), colors);
  // `bmp ` holds the file's compression, 2, as a big-endian number. `bmp1` is one zero byte for
  // this negative height, and `bmp2` is absent because the file has no masks.
  EXPECT_EQ(opened.Extension("bmp "_tag), (Bytes{0, 0, 0, 2}));
  EXPECT_EQ(opened.Extension("bmp1"_tag), Bytes{0});
  EXPECT_EQ(opened.Extension("bmp2"_tag), std::nullopt);
}

// The expected offset is a sum: 14 bytes of file header, the header itself, masks where they
// follow it, then the palette. A 40-byte header has its three masks behind it, while those of 52
// bytes or more hold them. Palette entries take 4 bytes, but 3 behind the 12-byte header. So 16
// bits with masks and two colors gives 14 + 40 + 12 + 8 = 74.
TEST(BMPImporter, FindsMasksPaletteAndDataBehindEachHeader) {
  const std::vector<uint32_t> rgb = {0xF00, 0xF0, 0xF}, rgba = {0xF00, 0xF0, 0xF, 0xF000};
  const struct {
    BMPFile file;
    // Colors that the description must end up with. With none stated it is two to the power of the
    // depth up to 8 bits; 300 stated colors are cut to 256, yet 4 bits may keep 256.
    int colors;
    uint32_t offset;
  } cases[] = {
      {{.bits = 16, .compression = 3, .masks = rgb}, 0, 14 + 40 + 12},
      {{.bits = 16, .compression = 3, .colors_used = 2, .masks = rgb}, 2, 14 + 40 + 12 + 8},
      {{.bits = 16, .header_size = 52, .compression = 3, .masks = rgb}, 0, 14 + 52},
      {{.bits = 16, .header_size = 56, .compression = 3, .masks = rgba}, 0, 14 + 56},
      {{.bits = 16, .header_size = 56, .compression = 3, .colors_used = 2, .masks = rgba}, 2, 14 + 56 + 8},
      {{.bits = 16, .header_size = 124, .compression = 3, .masks = rgba}, 0, 14 + 124},
      {{.bits = 8, .header_size = 12}, 256, 14 + 12 + 768},
      {{.bits = 8, .colors_used = 300}, 256, 14 + 40 + 1024},
      {{.bits = 8}, 256, 14 + 40 + 1024},
      {{.bits = 4, .colors_used = 256}, 256, 14 + 40 + 1024},
      {{.bits = 4}, 16, 14 + 40 + 64},
      {{.bits = 1}, 2, 14 + 40 + 8},
      {{.bits = 1, .colors_used = 1}, 1, 14 + 40 + 4},
      {{.bits = 24, .data_offset = 60}, 0, 60},
  };
  // Taken by value, since the loop completes the file before building it.
  for (auto [file, colors, offset] : cases) {
    SCOPED_TRACE(offset);
    file.palette = test::DistinctColors(colors);
    // Where a case sets no offset the file states zero, so the importer has to work out where the
    // data start. The last case keeps its stated 60, beyond the header's end at 54.
    file.data_offset = file.data_offset.value_or(0);
    file.data = Bytes(20, 0xFF);
    const Opened opened(file.Build());
    ASSERT_EQ(opened.status, ResultOK);
    // The data reach from the offset to the end of the file, whatever the picture's size would
    // need.
    EXPECT_EQ(opened.Data(), std::pair(offset, static_cast<uint32_t>(file.Build().size()) - offset));
    EXPECT_EQ(host::DescriptionColors(opened.picture.description.get()), file.palette);
    EXPECT_EQ(opened.Extension("bmp "_tag), ByteWriter().Big32(file.compression).Get());

    ByteWriter masks;
    for (const uint32_t mask : file.masks) masks.Big32(mask);
    // `bmp2` always has room for four masks: a file with three gets a zero as the fourth. Without
    // masks the writer stays empty, which equals the missing extension.
    if (file.masks == rgb) masks.Big32(0);
    EXPECT_EQ(opened.Extension("bmp2"_tag).value_or(Bytes()), masks.Get());
  }
}

// A side may be at most 32767, the largest signed 16-bit number. A width of 65537 would look like
// 1 if cut to 16 bits, and INT32_MIN has no positive counterpart in 32 bits, so both must be
// caught before the size is narrowed or negated.
TEST(BMPImporter, RefusesSizesAndOffsetsThatCannotBe) {
  const std::pair<BMPFile, ResultCode> cases[] = {
      {{.width = 32767, .height = 1}, ResultOK},
      {{.width = 1, .height = -32767}, ResultOK},
      {{.width = 65537}, ErrBadCompressedData},
      {{.height = -32768}, ErrBadCompressedData},
      {{.height = INT32_MIN}, ErrBadCompressedData},
      {{.width = 0}, ErrBadCompressedData},
      {{.header_size = 8}, ErrBadCompressedData},
      {{.data_offset = 55}, ErrBadCompressedData},
      {{.bits = 8}, ErrEndOfFile},  // It lacks its palette.
      // Run lengths may skip any part of a picture: any size that a description holds, whatever the data.
      {{.width = 32767,
        .height = 32767,
        .bits = 8,
        .compression = 1,
        .palette = test::DistinctColors(256),
        .data = {0, 1}},
       ResultOK},
      // Rows stored whole: a small picture whatever the data, a large one only when they could fill it
      // without the rows' padding (of 4096 x 4096 pixels, 2 MB at 1 bit, 48 MB at 24 bits).
      {{.width = 2048, .height = 4096}, ResultOK},
      {{.width = 4096, .height = 4096, .bits = 1, .palette = test::DistinctColors(2), .data = Bytes(1 << 21)},
       ResultOK},
      {{.width = 4096,
        .height = 4096,
        .bits = 1,
        .palette = test::DistinctColors(2),
        .data = Bytes((1 << 21) - 1)},
       ErrBadCompressedData},
      {{.width = 4096, .height = -4096, .data = Bytes(1 << 17)}, ErrBadCompressedData},
      {{.width = 4096, .height = 4096, .bits = 16, .compression = 3, .masks = {0x7C00, 0x3E0, 0x1F}},
       ErrBadCompressedData},
      {{.width = 6000,
        .height = -4000,
        .bits = 4,
        .compression = 2,
        .palette = test::DistinctColors(16),
        .data = {0, 1}},
       ResultOK},
  };
  for (const auto& [file, status] : cases) {
    const Opened opened(file.Build());
    EXPECT_EQ(opened.status, status) << &file - &cases[0].first;
    if (status) {
      // A refused picture reports no data at all, neither a partial range nor the ones that Data
      // starts from.
      EXPECT_EQ(opened.Data(), std::pair(0u, 0u));
    } else if (opened.status == ResultOK) {
      // Asked only after a successful open. The sign of the height gives the order of the rows, so
      // the picture has its magnitude.
      EXPECT_EQ(host::PictureOf(opened.picture.description.get()),
                Rect16::OfSize(std::abs(file.width), std::abs(file.height)));
    }
  }
}

// A run-length picture whose data are only the end of the picture is that big, and drawn: nothing of it is
// coded, so it keeps the destination's black.
TEST(BMPImporter, DrawsARunLengthPictureOfAnySize) {
  const Opened opened(BMPFile{
      .width = 3000,
      .height = 2000,
      .bits = 8,
      .compression = 1,
      .palette = test::DistinctColors(256),
      .data = {0, 1}}.Build());
  ASSERT_EQ(opened.status, ResultOK);
  EXPECT_EQ(host::PictureOf(opened.picture.description.get()), Rect16::OfSize(3000, 2000));
  host::UniqueWorld world;
  ASSERT_EQ(host::DrawPicture(opened.picture, kFormatARGB, world), ResultOK);
  // The two far corners must agree, which they do when nothing was drawn over the background.
  EXPECT_EQ(world->View().At(0, 0), world->View().At(2999, 1999));
}

TEST(BMPImporter, IsFoundByTheDataWhateverTheirName) {
  Bytes file = BMPFile().Build();
  const Opened opened(file, "picture.avi");
  EXPECT_EQ(opened.status, ResultOK);
  // One byte is too little to recognize, and the name does not make up for it. A file that is not
  // there keeps its own error instead of becoming ErrCannotImport.
  EXPECT_EQ(Opened({'B'}, "picture.bmp").status, ErrCannotImport);
  host::Picture missing;
  EXPECT_EQ(host::OpenPictureFile("missing.bmp", missing), ErrFileNotFound);

  (*opened.block)[1] = file[1] = 'A';
  // The second letter of the signature is now wrong both in the local copy and in the block behind
  // the open picture. A new open finds no importer, even with a fitting name.
  EXPECT_EQ(Opened(file, "picture.bmp").status, ErrCannotImport);
  // The importer opened earlier reads the changed block again and refuses it, so its answer does
  // not rest on what it saw when it was opened.
  EXPECT_EQ(Call(opened.picture.importer.get(), kLocateImageData, nullptr, nullptr), ErrBadCompressedData);
}

// Stands in front of an importer, and has no bytes to give.
struct Unreadable : host::HostComponent {
  // Serves the one call through which an importer fetches its bytes.
  static constexpr auto Methods() { return std::array{host::Method<&Unreadable::Copy>(kCopyImageData)}; }
  ResultCode Copy() { return ErrFileUnreadable; }
};

TEST(BMPImporter, ServesItsOwnCallsDelegatesTheRestAndReadsThroughItsTarget) {
  const Opened opened(BMPFile().Build());
  const ComponentInstance importer = opened.picture.importer.get();
  EXPECT_EQ(Call(importer, kVersion), 0x0003000Bu);
  std::vector<int> supported;
  for (int16_t selector = -8; selector < 0x110; ++selector) {
    // What the importer says it supports is held against what it does: a selector it denies must
    // also be refused when sent.
    if (Call(importer, kSupportsSelector, selector)) {
      supported.push_back(selector);
    } else {
      EXPECT_EQ(test::Send(importer, selector), 0x80008002) << selector;
    }
  }
  EXPECT_EQ(supported, (std::vector{-6, -4, -3, -2, -1, 1, 2, 7, 8, 9, 0x1F, 0x21}));
  EXPECT_EQ(Call(importer, kDescribeImage, nullptr), ErrBadParameter);
  host::UniqueBlock<> types;
  EXPECT_EQ(Call(importer, kListMIMETypes, host::Out(types)), ResultOK);
  EXPECT_EQ(host::CountChildAtoms(types.get(), kRootAtom, "ext "_tag), 1);

  host::RegisterHostComponent<Unreadable>("test"_tag, "unrd"_tag, "Unreadable");
  const host::UniqueInstance front = test::Open("test"_tag, "unrd"_tag);
  // From here the importer's reads go to the component in front, whose error must come back
  // unchanged from the check.
  Call(importer, kAssignTarget, front.get());
  // Starts true, so that the false below must have been written despite the error.
  bool valid = true;
  EXPECT_EQ(Call(importer, kCheckImageData, &valid), ErrFileUnreadable);
  EXPECT_FALSE(valid);
}

TEST(BMPImporter, KeepsMemoryDiscipline) {
  // Two pixels, low byte first: 0x000F fills the blue mask and gives 0, 0, 255; 0x0FF0 fills red
  // and green and gives 255, 255, 0. Masks and a palette together make the importer go through
  // both.
  const Bytes file = BMPFile{
      .width = 2,
      .bits = 16,
      .compression = 3,
      .colors_used = 1,
      .masks = {0xF00, 0xF0, 0xF},
      .palette = {{}},
      .data = {0x0F, 0x00, 0xF0,
               0x0F}}.Build();
  // Errors are returned, not asserted, so that the memory check sees how a run ended. The world is
  // declared after the picture and is freed before it.
  const auto job = [&] {
    const Opened opened(file);
    if (opened.status) return opened.status;
    host::UniqueWorld world;
    if (const ResultCode error = host::DrawPicture(opened.picture, kFormatARGB, world)) return error;
    EXPECT_EQ(world->ToRGB(), (Bytes{0, 0, 255, 255, 255, 0}));
    return ResultOK;
  };
  EXPECT_EQ(test::CheckMemoryDiscipline(job), "");
}

}  // namespace
}  // namespace ferrolink::bmp_importer
