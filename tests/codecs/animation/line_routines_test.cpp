// Checks the whole family of line routines against one model that works a pixel at a time.
#include "codecs/animation/line_routines.h"

#include <gtest/gtest.h>

#include <set>

#include "codecs/animation/mask_runs.h"
#include "host/owners.h"
#include "tests/support/animation_frames.h"

namespace ferrolink::animation {
namespace {

using test::Bytes;

constexpr int kWidth = 301;  // Longer than any skip, and no whole number of units.
constexpr int kLines = 9;
// Room for a doubled line of 4-byte pixels, and 8 bytes more in which a write past its end shows
// up.
constexpr int kRowBytes = 2 * kWidth * 4 + 8;
constexpr int kMaskRowBytes = 40;
// Not 0, so that a routine which looks up the mask from row 0 draws differently from the model.
constexpr int kFirstPictureLine = 2;

struct Layout {
  PixelFormat format;
  int bytes;
  std::string_view order;  // Of a 32-bit pixel's bytes.
};
constexpr Layout kLayouts[] = {{8, 1},
                               {16, 2},
                               {"L555"_tag, 2},
                               {"L565"_tag, 2},
                               {32, 4, "ARGB"},
                               {"BGRA"_tag, 4, "BGRA"},
                               {"ABGR"_tag, 4, "ABGR"},
                               {"RGBA"_tag, 4, "RGBA"}};

struct Member {
  int depth;
  Layout to;
  TransferMode mode;
  DrawOptions options;
};

using Channels = std::array<int, 4>;  // Alpha, red, green, blue.

// Keeps references to the lookup table and the mask, so both must outlive it.
class Model {
 public:
  Model(const Member& member, const Bytes& lookup, const Bytes& mask)
      : m_(member), lookup_(lookup), mask_(mask) {}

  void Draw(const test::AnimationLines& lines, Bytes& picture) const {
    const int scale = m_.options.double_size ? 2 : 1;
    // A unit is a 16-bit word at depth 1, four bytes at depths 2 to 8, and a single pixel above
    // that.
    const int pixels_per_unit = m_.depth == 1 ? 16 : m_.depth <= 8 ? 32 / m_.depth : 1;
    for (int y = 0; y < kLines; ++y) {
      // `written` counts the drawn pixels of this line only. Skipped and masked ones leave it
      // behind `x`, which matters to the dithering of doubled 16-bit pixels.
      for (int x = 0, written = 0; x < kWidth; ++x) {
        const Bytes& unit = lines.units[y][x / pixels_per_unit];
        if (unit.empty() || (m_.options.mask && !Bit(mask_, (kFirstPictureLine + y) * kMaskRowBytes * 8 + x)))
          continue;
        for (int i = 0; i < scale * scale; ++i) {
          uint8_t* row = &picture[(y * scale + i / 2) * kRowBytes];
          if (m_.depth <= 8) {
            // Takes `x` unscaled, since Family() doubles no depth below 16.
            DrawIndex(row, x, unit, x % pixels_per_unit);
          } else {
            const int column = x * scale + i % 2;
            DrawColor(row + column * m_.to.bytes, unit, Candidate(column, y, i, written));
          }
        }
        ++written;
      }
    }
  }

 private:
  static int Bit(const Bytes& bytes, int at) { return bytes[at / 8] >> (7 - at % 8) & 1; }

  static Channels Widen(int v) {
    // Fills the low three bits from the top of the channel, so that 31 becomes 248 + 7 = 255.
    // Narrow() undoes this exactly.
    const auto wide = [](int c) { return 8 * (c & 31) + (c & 31) / 4; };
    return {0, wide(v >> 10), wide(v >> 5), wide(v)};
  }
  static int Narrow(const Channels& c) { return c[1] / 8 * 1024 + c[2] / 8 * 32 + c[3] / 8; }

  void Put555(uint8_t* at, int v) const {
    const int green = v >> 5 & 31;
    // The sixth bit of green repeats its lowest bit, so 1 becomes 3 and 31 becomes 63. Get555()
    // drops that bit again.
    if (m_.to.format == "L565"_tag) v = (v >> 10 & 31) << 11 | (2 * green + (green & 1)) << 5 | (v & 31);
    // Format 16 stores the high byte first, the other two the low byte first.
    at[m_.to.format == 16] = static_cast<uint8_t>(v);
    at[m_.to.format != 16] = static_cast<uint8_t>(v >> 8);
  }
  Channels Get555(const uint8_t* at) const {
    const int v = at[m_.to.format == 16] | at[m_.to.format != 16] << 8;
    return m_.to.format == "L565"_tag ? Channels{0, v >> 11, v >> 6 & 31, v & 31}
                                      : Channels{0, v >> 10 & 31, v >> 5 & 31, v & 31};
  }
  // Valid only for 4-byte layouts, as the others have an empty order in which nothing is found.
  uint8_t& Channel(uint8_t* at, int channel) const { return at[m_.to.order.find("ARGB"[channel])]; }
  void Put32(uint8_t* at, const Channels& color) const {
    for (int c = 0; c < 4; ++c) Channel(at, c) = static_cast<uint8_t>(color[c]);
  }

  void DrawIndex(uint8_t* row, int x, const Bytes& unit, int place) const {
    // Copies the pixel bit by bit from the highest down, and leaves its neighbours in the same
    // byte as they are.
    if (m_.depth < 8) {
      for (int i = 0, at = x * m_.depth; i < m_.depth; ++i, ++at) {
        row[at / 8] = (row[at / 8] & ~(0x80 >> at % 8)) | Bit(unit, place * m_.depth + i) << (7 - at % 8);
      }
      return;
    }
    const uint8_t* entry = &lookup_[unit[place] * 4];
    if (m_.to.bytes == 1) row[x] = m_.options.remap ? entry[0] : unit[place];
    // An entry holds two 16-bit colours, low byte first, for even and odd places: place 3 takes
    // bytes 2 and 3.
    if (m_.to.bytes == 2) Put555(row + 2 * x, entry[place % 2 * 2] | entry[place % 2 * 2 + 1] << 8);
    if (m_.to.bytes == 4) Put32(row + 4 * x, {entry[3], entry[2], entry[1], entry[0]});
  }

  // `corner` is the place within a doubled pixel.
  int Candidate(int column, int y, int corner, int written) const {
    if (!m_.options.dither) return 0;
    if (m_.depth == 24) return m_.options.double_size ? corner : y % 2 * 2 + column % 2;
    if (!m_.options.double_size) return (column + std::array{0, 3, 1, 2}[y % 4]) % 4;
    return (written % 2 * 2 + corner % 2 + std::array{0, 1, 3, 2}[y % 2 * 2 + corner / 2]) % 4;
  }

  void DrawColor(uint8_t* at, const Bytes& unit, int candidate) const {
    const Channels color = m_.depth == 16   ? Widen(unit[0] << 8 | unit[1])
                           : m_.depth == 24 ? Channels{0, unit[0], unit[1], unit[2]}
                                            : Channels{unit[0], unit[1], unit[2], unit[3]};
    if (m_.mode != kModeCopy) return Blend(at, color);
    // Halving drops the lowest bit of blue, which leaves a 14-bit index to entries of four
    // candidates.
    if (m_.to.bytes == 1) *at = lookup_[Narrow(color) / 2 * 4 + candidate];
    // A 16-bit source goes in unconverted, so its top bit survives in the 555 formats.
    if (m_.to.bytes == 2) Put555(at, m_.depth == 16 ? unit[0] << 8 | unit[1] : Narrow(color));
    if (m_.to.bytes == 4) Put32(at, color);
  }

  void Blend(uint8_t* at, Channels s) const {
    // The alpha is taken out of the colour, so a blended pixel is stored with alpha 0. With a
    // source alpha of 0 the picture keeps even its old alpha byte.
    const int a = std::exchange(s[0], 0);
    if (a == 0) return;
    for (int c = 1; c < 4 && a != 255; ++c) {
      if (m_.to.bytes == 2) {
        // Dividing by 2048 leaves five bits, and the 8 puts them back where Narrow() expects them.
        // With source 200, alpha 128 and 10 in the picture: (25600 + 10160) / 2048 = 17.
        s[c] = (s[c] * a + Get555(at)[c] * 8 * (255 - a)) / 2048 * 8;
      } else {
        // Mode 256 multiplies the source by alpha. The other two take it as already multiplied,
        // 258 over black and 257 over white, whose share of 255 - a is subtracted first. With
        // alpha 128, source 200 and 100 in the picture, they give 150, 249 and 122.
        const int over = m_.mode == 256 ? s[c] * a : m_.mode == 258 ? s[c] * 255 : (s[c] - (255 - a)) * 255;
        s[c] = (over + Channel(at, c) * (255 - a)) / 255;
      }
    }
    m_.to.bytes == 2 ? Put555(at, Narrow(s)) : Put32(at, s);
  }

  Member m_;
  const Bytes& lookup_;
  const Bytes& mask_;
};

std::vector<Member> Family() {
  // The layouts of depths 1 to 4 can leave out the pixel size, because DrawIndex() returns before
  // it reads it.
  std::vector<Member> family = {{1, {1}}, {2, {2}}, {4, {4}}, {8, kLayouts[0], kModeCopy, {.remap = true}}};
  for (const Layout& to : kLayouts) {
    family.push_back({8, to});
    // Runs twice for 1-byte pixels and once for the rest, so only those get dithered members.
    for (int dither = 0; dither <= (to.bytes == 1); ++dither) {
      family.push_back({16, to, kModeCopy, {.dither = dither != 0, .mask = true}});
      for (const int depth : {16, 24, 32}) {
        if (depth == 32 && to.bytes != 4) continue;
        family.push_back({depth, to, kModeCopy, {.dither = dither != 0}});
        family.push_back({depth, to, kModeCopy, {.double_size = true, .dither = dither != 0}});
      }
    }
    if (to.bytes >= 2) family.push_back({32, to, 256});
    if (to.bytes == 4) family.insert(family.end(), {{32, to, 257}, {32, to, 258}});
  }
  return family;
}

// Noise, with rows that repeat, one that hides all and one that shows all.
Bytes RandomMask(test::Random& random) {
  Bytes mask = random.Noise((kFirstPictureLine + kLines) * kMaskRowBytes);
  const auto row = [&](int y) { return mask.begin() + y * kMaskRowBytes; };
  for (const int y : {2, 3}) std::copy_n(row(1), kMaskRowBytes, row(y));
  std::fill_n(row(5), kMaskRowBytes, 0x00);
  std::fill_n(row(7), kMaskRowBytes, 0xFF);
  return mask;
}

TEST(AnimationLineRoutines, EveryMemberDrawsWhatTheModelDraws) {
  test::Random random;
  const Bytes lookup = random.Noise(ColorLookupRecord::kInverseEntries * 4);
  Bytes mask = RandomMask(random);
  const host::UniqueBlock<uint16_t> runs(HandleOf<uint16_t>(host::NewMovableBlock(0)));
  ASSERT_EQ(
      RLEBuildMaskRunList({mask.data(), kMaskRowBytes, Rect16::OfSize(kWidth, kFirstPictureLine + kLines)},
                          16, runs.get()),
      ResultOK);

  std::set<RLELineRoutine> routines;
  for (const Member& member : Family()) {
    SCOPED_TRACE(testing::Message() << "depth " << member.depth << " to " << std::hex << member.to.format
                                    << " mode " << member.mode << " options "
                                    << testing::PrintToString(member.options));
    const test::AnimationLines lines = test::RandomAnimationLines(random, member.depth, kWidth, kLines);
    // Noise as the background reveals a write to a pixel that should be skipped, and gives the
    // blends something to mix with. Twice the lines leave room for doubling.
    Bytes drawn = random.Noise(2 * kLines * kRowBytes);
    Bytes expected = drawn;
    Model(member, lookup, mask).Draw(lines, expected);

    const RLELineRoutine draw =
        RLEPickLineRoutine(member.mode | kModeDitherFlag, member.to.format, member.depth, member.options)
            .draw;
    ASSERT_NE(draw, nullptr);
    routines.insert(draw);
    // The block's size is in bytes, and half of it is the number of 16-bit entries.
    const LineView view = {
        {member.depth, kWidth}, kLines, drawn.data(),  kRowBytes,
        kFirstPictureLine,      0,      lookup.data(), {*runs, host::MovableBlockSize(runs.get()) / 2}};
    ByteReader data(lines.data);
    ASSERT_EQ(draw(view, data), ResultOK);
    EXPECT_EQ(data.Remaining(), member.depth == 1 ? 2u : 1u) << "only the end marker is left";
    EXPECT_TRUE(drawn == expected);
  }
  // Family() lists 80 members, so two of the picks return a routine that another member also gets.
  EXPECT_EQ(routines.size(), 78u);
}

// Some of these are one step away from a member: 32 bits to format 16 exists with mode 256, but
// not with 0 or 257.
TEST(AnimationLineRoutines, CombinationsOutsideTheFamilyHaveNoRoutine) {
  const struct {
    TransferMode mode;
    PixelFormat format;
    int depth;
  } cases[] = {{0, 16, 32}, {0, 8, 32},    {0, 24, 24},  {0, "yuvs"_tag, 16},
               {0, 8, 3},   {257, 16, 32}, {256, 32, 24}};
  for (const auto& c : cases) EXPECT_EQ(RLEPickLineRoutine(c.mode, c.format, c.depth, {}).draw, nullptr);
}

}  // namespace
}  // namespace ferrolink::animation
