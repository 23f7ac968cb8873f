// Descriptions, colour tables and lookups.
#include "host/imaging/descriptions.h"

#include <gtest/gtest.h>

#include "frame/records/byte_order.h"
#include "host/imaging/world.h"
#include "host/memory/memory.h"
#include "tests/support/bytes.h"

namespace ferrolink::host {
namespace {

using test::Bytes;
using test::ByteWriter;

const Colors kTwoColors = {ColorRGB16::FromBytes(255, 0, 0), ColorRGB16::FromBytes(8, 16, 255)};

// The fields add up to 86 bytes, the true size of a record without extensions. Tests pass other
// sizes to claim too little, too much or room for an extension.
Bytes StoredRecord(uint32_t size) {
  return ByteWriter()
      .Big32(size)
      .Tag("smc "_tag)
      .Zeros(12)
      .Tag("krvn"_tag)
      .Big32(0)
      .Big32(1024)
      .Big16(300)
      .Big16(2)
      .Big32(72 << 16)
      .Big32(72 << 16)
      .Big32(0)
      .Big16(1)
      .Zeros(32)
      .Big16(8)
      .Big16(0xFFFF);
}

TEST(Descriptions, KeepExtensionsAndColorsWhileMemoryMoves) {
  const StrictMemory strict;
  const UniqueDescription description = NewDescription("smc "_tag, 3, 2, 8, {{1, 2, 3}});
  // Three extensions of one type, the second of them empty. It still takes its place, so {2, 3} is
  // number 3, counted from 1, and number 4 does not exist.
  for (const Bytes& data : {Bytes{1}, Bytes{}, Bytes{2, 3}}) {
    ASSERT_EQ(AttachDescriptionExtension(description.get(), BlockOf(data).get(), "note"_tag), ResultOK);
  }
  ASSERT_EQ(SetDescriptionColorTable(description.get(), NewColorTable(kTwoColors).get()), ResultOK);

  UniqueDescription copy;
  ASSERT_EQ(LoadDescription(StoreDescription(description.get()), copy), ResultOK);
  UniqueBlock<> extension;
  ASSERT_EQ(FetchDescriptionExtension(copy.get(), Out(extension), "note"_tag, 3), ResultOK);
  EXPECT_TRUE(std::ranges::equal(BytesOf(extension.get()), Bytes{2, 3}));
  EXPECT_EQ(FindExtension(copy.get(), "note"_tag, 2), Bytes{});
  EXPECT_EQ(FetchDescriptionExtension(copy.get(), Out(extension), "note"_tag, 4), ErrAtomNotFound);

  UniqueBlock<PaletteRecord> table;
  ASSERT_EQ(DescriptionColorTable(copy.get(), Out(table)), ResultOK);
  EXPECT_EQ(ColorsOf(table.get()), kTwoColors);
  EXPECT_NE((*table)->seed, (*copy)->color_table_id);  // Or a codec would keep it for the next description.
}

TEST(Descriptions, HaveStandardColorsByDepthOrTableId) {
  const UniqueDescription grey = NewDescription("rle "_tag, 1, 1, 36),
                          by_id = NewDescription("rle "_tag, 1, 1, 4);
  // Sixteen greys are 255 / 15 = 17 apart.
  EXPECT_EQ(DescriptionColors(grey.get()).at(1), ColorRGB16::FromBytes(17, 17, 17));
  EXPECT_EQ(DescriptionColors(by_id.get()).at(1), ColorRGB16::FromBytes(0, 0, 255));
  (*by_id)->color_table_id = 36;
  EXPECT_EQ(DescriptionColors(by_id.get()), DescriptionColors(grey.get()));
}

TEST(Descriptions, StoredFormIsBigEndianAndUntrusted) {
  EXPECT_EQ(StoreDescription(NewDescription("smc "_tag, 300, 2, 8).get()), StoredRecord(86));
  UniqueDescription description;
  // 0 and 85 are less than a record; 87 and the last are more than the data there are.
  for (const uint32_t size : {0U, 85U, 87U, 0xFFFFFFFFU}) {
    EXPECT_EQ(LoadDescription(StoredRecord(size), description), ErrBadCompressedData) << size;
  }
  // The record claims 98 - 86 = 12 bytes of extensions. An extension's size counts its own 8-byte
  // header, so 0 and 7 are too small, and 13 and 0xFFFFFFFC too large. The load still succeeds
  // without the extension, and a new one of the same type can be added.
  for (const uint32_t extension_size : {0U, 7U, 13U, 0xFFFFFFFCU}) {
    const Bytes stored = ByteWriter().Add(StoredRecord(98)).Big32(extension_size).Tag("note"_tag).Zeros(40);
    ASSERT_EQ(LoadDescription(stored, description), ResultOK);
    EXPECT_EQ((*description)->width, 300);
    EXPECT_FALSE(FindExtension(description.get(), "note"_tag));
    ASSERT_EQ(AddExtension(description.get(), "note"_tag, Bytes{5}), ResultOK);
    EXPECT_EQ(FindExtension(description.get(), "note"_tag), Bytes{5});
  }
}

TEST(Descriptions, CodecNameComesFromTheCodec) {
  CodecInfoRecord info;
  ASSERT_EQ(CodecNameInfo(&info, "rle "_tag, Component::kNone), ResultOK);
  // The name's first byte is its length.
  EXPECT_EQ(std::string(info.type_name + 1, info.type_name + 1 + info.type_name[0]), "Animation");
  for (const FourCharTag type : {"none"_tag, "base"_tag, FourCharTag{0}}) {
    EXPECT_EQ(CodecNameInfo(&info, type, Component::kNone), ErrNoCodec);
  }
}

TEST(ColorTables, CountIsNotTrustedBeyondTheBlock) {
  const auto table = NewColorTable(kTwoColors);
  (*table)->last_index = 200;
  // A last index of 200 claims 201 colours where the block holds two.
  EXPECT_EQ(ColorsOf(table.get()), kTwoColors);
}

TEST(ColorLookups, FitTheCurrentDevice) {
  // Each row looks at the second colour, (8, 16, 255). At five bits a channel it is 1, 2 and 31,
  // and 1 << 10 | 2 << 5 | 31 = 0x045F, held twice in an entry. For an indexed device the entry
  // repeats the index in each byte; the last device has the colour at 2 instead of 1, so the
  // lookup is flagged as one that changes indexes.
  const struct {
    PixelFormat format;
    Colors device_colors;
    uint32_t entry, flags, device_index;
  } cases[] = {
      {kFormatRGBA, {}, 0xFF0810FF, 0, 0x0810FF},
      {kFormatL565, {}, 0x045F045F, 0, 0x045F},
      {8, kTwoColors, 0x01010101, 0, 1},
      {8, {{}, kTwoColors[0], kTwoColors[1]}, 0x02020202, kLookupNeedsRemap, 2},
  };
  const StrictMemory strict;
  const auto table = NewColorTable(kTwoColors);
  // Passed again to each build and destroyed once, after the last.
  ColorLookupHandle lookup = nullptr;
  for (const auto& [format, device_colors, entry, expected_flags, device_index] : cases) {
    const UniqueWorld world = World::Make(format, 1, 1, device_colors);
    const WorldScope scope(*world);
    // Starts at 1, so a call that left it untouched would fail where 0 is expected.
    uint32_t flags = 1;
    ASSERT_EQ(BuildColorLookup(table.get(), 0, &lookup, 0, &flags), ResultOK);
    EXPECT_EQ(LoadLittle32((*lookup)->Entries() + 4), entry);
    EXPECT_EQ(flags, expected_flags);
    EXPECT_EQ(ColorToDeviceIndex(&kTwoColors[1]), device_index);
  }

  const UniqueWorld world = World::Make(33, 1, 1);
  const WorldScope scope(*world);
  ASSERT_EQ(BuildColorLookup(nullptr, 0, &lookup, 0, nullptr), ResultOK);
  // Two neighbouring 15-bit colours share one four-byte entry, so 0x7FFF is found at 16383 * 4 =
  // 65532.
  const auto inverse = [&](int color) { return LoadBig32((*lookup)->Entries() + color / 2 * 4); };
  EXPECT_EQ(inverse(0), 0x00000000U);
  EXPECT_EQ(inverse(0x7FFF), 0x01010101U);
  EXPECT_EQ(inverse(14 << 10 | 14 << 5 | 14), 0x00010001U);  // Just darker than half: black, then by turns.
  DestroyColorLookup(lookup);
}

}  // namespace
}  // namespace ferrolink::host
