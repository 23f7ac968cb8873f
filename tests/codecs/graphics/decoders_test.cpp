// Checks the whole family of decoders against one model that works a pixel at a time.
#include "codecs/graphics/decoders.h"

#include <gtest/gtest.h>

#include "tests/support/graphics_frames.h"

namespace ferrolink::graphics {
namespace {

using test::Bytes;

// One kind of output to check. `bytes` is the size of a pixel, `translate` sends 8-bit indexes
// through the lookup table instead of storing them as they are, and a `scale` of 2 doubles both
// width and height.
struct Member {
  PixelFormat format;
  int bytes;
  std::string_view order = {};  // Of a 32-bit pixel's bytes.
  bool translate = false;
  int scale = 1;
};

std::vector<Member> AllMembers() {
  std::vector<Member> members = {{8, 1},
                                 {8, 1, "", true},
                                 {16, 2},
                                 {"L555"_tag, 2},
                                 {"L565"_tag, 2},
                                 {32, 4, "ARGB"},
                                 {"ABGR"_tag, 4, "ABGR"},
                                 {"BGRA"_tag, 4, "BGRA"},
                                 {"RGBA"_tag, 4, "RGBA"}};
  // Loops over a copy, because push_back may move the vector's elements. The nine members become
  // eighteen.
  for (Member member : std::vector(members)) {
    member.scale = 2;
    members.push_back(member);
  }
  return members;
}

// x and y count destination pixels within the block.
void ModelPixel(const Member& m, const Bytes& lookup, const test::GraphicsBlock& block, int x, int y,
                uint8_t* to) {
  // At scale 2 four destination pixels share one index. An entry of the lookup table is 4 bytes
  // long.
  const uint8_t index = block.indexes[y / m.scale * 4 + x / m.scale];
  const uint8_t* entry = &lookup[4 * index];
  if (m.bytes == 4) {
    // For 32-bit pixels an entry holds blue, green, red and alpha in that order, so the order ARGB
    // takes bytes 3, 2, 1, 0.
    for (int i = 0; i < 4; ++i) to[i] = entry[std::string_view("BGRA").find(m.order[i])];
  } else if (m.bytes == 2) {
    // For 16-bit pixels an entry holds two values. Blocks of one colour, and doubled ones of
    // sixteen, alternate between them by column, starting with the second. Other blocks use the
    // first alone.
    const bool in_pairs = block.colors == 1 || (block.colors == 16 && m.scale == 2);
    unsigned value = LoadLittle16(entry + (in_pairs && x % 2 == 0 ? 2 : 0));
    // Moves red and green up one bit and repeats green's lowest bit below it, so full green 0x03E0
    // becomes 0x07E0.
    if (m.format == "L565"_tag) value = (value & 0x7FE0) * 2 + (value & 0x3F);
    m.format == 16 ? StoreBig16(to, value) : StoreLittle16(to, value);
  } else if (!m.translate) {
    *to = index;
  } else {
    // A digit tells which of the entry's 4 bytes a pixel takes, in a tile of 4 x 4 destination
    // pixels. The tile depends on scale and on whether the block has one, two or more colours.
    // `colors` must not be 0, which Model makes sure of.
    constexpr std::string_view kPatterns[2][3] = {
        {"0123012301230123", "0123230123012301", "0123230101232301"},
        {"3210321032103210", "1032321010323210", "1032321010323210"}};
    *to = entry[kPatterns[m.scale - 1][std::min(block.colors, 3) - 1][y % 4 * 4 + x % 4] - '0'];
  }
}

// A destination of noise, with bytes to spare after each row and a row to spare above and below.
struct Canvas {
  // Member, blocks and rows are given by the caller. The other fields are computed from those
  // above them, so their order matters.
  Member member;
  int blocks, rows;
  int side = 4 * member.scale;
  int row_bytes = blocks * side * member.bytes + 3;
  // Fixed seeds make two canvases of one member start out identical, which the comparison of whole
  // buffers relies on.
  Bytes pixels = test::Random(2).Noise((rows * side + 2) * row_bytes);
  Bytes lookup = test::Random(3).Noise(1024);
  Decoder decoder = PickDecoder(member.format, member.translate, member.scale == 2);
  // Kept between calls of Run, so that rows drawn later can use sets read earlier.
  std::unique_ptr<DecoderCaches> caches = std::make_unique<DecoderCaches>();

  uint8_t* At(int x, int y) { return &pixels[(y + 1) * row_bytes + x * member.bytes]; }

  // The reader moves on with each call, so the next one continues at the following row.
  ResultCode Run(SMCDecoderRoutine routine, ByteReader& data, int first_row, int count) {
    return routine({blocks, count, At(0, first_row * side), row_bytes, lookup.data(), caches.get()}, data);
  }

  void Model(const test::GraphicsBlocks& coded, int first_row) {
    for (int y = first_row * side; y < rows * side; ++y) {
      for (int x = 0; x < blocks * side; ++x) {
        const test::GraphicsBlock& block = coded.rows[y / side][x / side];
        if (block.colors) ModelPixel(member, lookup, block, x % side, y % side, At(x, y));
        // Copies from pixels further left that are already final, so x has to run upwards. A block
        // with neither colours nor a distance is skipped and keeps its noise.
        if (block.distance) std::copy_n(At(x - block.distance * side, y), member.bytes, At(x, y));
      }
    }
  }
};

// The rows that are only parsed fill the caches that the others draw from.
TEST(GraphicsDecoders, EveryMemberDrawsWhatTheModelDoes) {
  constexpr int kBlocks = 61, kRows = 14, kParsed = 6;
  test::Random random;
  const test::GraphicsBlocks coded = test::RandomGraphicsBlocks(random, kBlocks, kRows);
  for (const Member& member : AllMembers()) {
    SCOPED_TRACE(testing::Message() << std::hex << member.format << " " << member.translate << " "
                                    << member.scale);
    Canvas drawn = {member, kBlocks, kRows}, expected = {member, kBlocks, kRows};
    ByteReader data(coded.data);
    ASSERT_EQ(drawn.Run(drawn.decoder.parse, data, 0, kParsed), ResultOK);
    ASSERT_EQ(drawn.Run(drawn.decoder.draw, data, kParsed, kRows - kParsed), ResultOK);
    EXPECT_TRUE(data.AtEnd());
    expected.Model(coded, kParsed);
    // Compares the spare bytes and the parsed rows too, so a write outside the drawn blocks shows
    // up.
    EXPECT_TRUE(drawn.pixels == expected.pixels);
  }
}

TEST(GraphicsDecoders, ADamagedOpIsAnErrorAndDrawsNothing) {
  // The row has three blocks. 0x01 skips two of them, so a pair repeat after it would end at four,
  // and 0x03 alone skips four.
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"no data", {}},
      {"a row that ends early", {0x01}},
      {"a skip past the row", {0x03}},
      {"a long fill past the row", {0x70, 0xFF, 1}},
      {"blocks past the row", {0x01, 0x81, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"a pair repeat past the row", {0x01, 0x40}},
      {"a repeat of nothing", {0x22}},
      {"a pair repeat of one block", {0x00, 0x40}},
      {"no count", {0x01, 0x30}},
      {"no fill colour", {0x62}},
      {"no entry", {0xB2}},
      {"a block cut short", {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0}},
      {"indexes cut short", test::ByteWriter().Byte(0xE2).Zeros(47)},
  };
  for (const Member& member : AllMembers()) {
    // One canvas serves all cases, as none of them may change a pixel.
    Canvas canvas = {member, 3, 1};
    const Bytes before = canvas.pixels;
    for (const auto& c : cases) {
      for (const SMCDecoderRoutine routine : {canvas.decoder.draw, canvas.decoder.parse}) {
        // A fresh reader for each routine, because the one before has used up its data.
        ByteReader data(c.data);
        EXPECT_EQ(canvas.Run(routine, data, 0, 1), ErrBadCompressedData) << c.what;
        EXPECT_TRUE(canvas.pixels == before) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace ferrolink::graphics
