/*
 * Checks the reader of resource forks against the built library, and the library's resources
 * against tables of what they must hold. The fixture reads the file twice over: through
 * ReadResourceFork, and by following the trailer, header and map itself, so that the two can be
 * compared and damage can be aimed at a given field. Expected records are built big-endian, field
 * by field, and compared as whole byte strings, which checks their lengths too. Helpers that read
 * raw bytes throw when they would pass the end, so a wrong offset fails a test and does not read
 * foreign memory.
 */
#include "host/resources/resource_fork.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "frame/records/byte_order.h"
#include "tests/support/files.h"

namespace ferrolink::host {
namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;
using namespace std::string_literals;

// Three parts of 12 bytes: an entry for the data fork, one for the resource fork, and a closing
// signature. An entry is a tag, an offset and a length.
constexpr std::size_t kTrailerSize = 36;
constexpr std::uint32_t kKorvane = "krvn"_tag;

View Slice(View bytes, std::size_t offset, std::size_t length) {
  // The offset is tested first, so the subtraction cannot wrap. Adding offset and length could,
  // for values read from a damaged file.
  if (offset > bytes.size() || length > bytes.size() - offset) throw std::out_of_range("past the end");
  return bytes.subspan(offset, length);
}

std::uint32_t U32At(View bytes, std::size_t offset) { return LoadBig32(Slice(bytes, offset, 4).data()); }
std::string Text(View bytes) { return {bytes.begin(), bytes.end()}; }
// Reads the first four characters; a shorter name throws.
std::uint32_t TagOf(const std::string& name) { return U32At(Bytes(name.begin(), name.end()), 0); }

// The built library, and where the parts of its fork lie in the file.
class ResourceForkTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    const auto read = ReadResourceFork(file_, problem);
    // A fatal failure here keeps the test body from running, so no test works on an empty fork.
    ASSERT_TRUE(read) << problem;
    fork_ = *read;
  }

  const Resource& Get(const std::string& type, std::int16_t id) const {
    const Resource* resource = fork_.Find(TagOf(type), id);
    // Throws so that callers can use the result without a null check; the exception fails the test
    // and names the resource.
    if (!resource) throw std::out_of_range("no " + type + " " + std::to_string(id));
    return *resource;
  }

  // The members below are computed from one another in the order of their declaration, so they
  // must not be rearranged.
  const Bytes file_ = test::ReadFile(test::LibraryPath());
  const std::size_t trailer_ = file_.size() - kTrailerSize;
  const std::size_t header_ = U32At(file_, trailer_ + 16);
  const std::size_t fork_size_ = U32At(file_, trailer_ + 20);
  // The header gives the map's place relative to itself, while the members here are offsets in the
  // whole file.
  const std::size_t map_ = header_ + U32At(file_, header_ + 4);
  const std::size_t types_ = map_ + 28;
  // Behind the type list: a count of two bytes, then 8 bytes for each of the 19 types. A new type
  // in the library changes this number.
  const std::size_t references_ = types_ + 2 + 19 * 8;
  ResourceFork fork_;
};

TEST_F(ResourceForkTest, TrailerEndsTheLastBlockAndPointsBehindTheImage) {
  EXPECT_EQ(file_.size() % 512, 0u);
  EXPECT_EQ(header_ % 512, 0u);
  EXPECT_EQ(Text(Slice(file_, trailer_, 8)), "data\0\0\0\0"s);
  EXPECT_EQ(U32At(file_, trailer_ + 8), header_);
  EXPECT_EQ(Text(Slice(file_, trailer_ + 12, 4)), "rsrc");
  EXPECT_EQ(Text(Slice(file_, trailer_ + 24, 12)), "mkCinevoxel\xAA");
  // Nothing but padding to the block's end may lie between fork and trailer. If the fork ran past
  // the trailer, the unsigned difference would wrap to a huge number and fail as well.
  EXPECT_LT(trailer_ - (header_ + fork_size_), 512u);
}

TEST_F(ResourceForkTest, MapListsEveryTypeInOrder) {
  const std::pair<const char*, std::size_t> counts[] = {
      {"vers", 1}, {"strn", 26}, {"thng", 37}, {"stri", 26}, {"cdci", 12}, {"dlle", 29}, {"STR ", 9},
      {"STR#", 3}, {"thnr", 10}, {"atms", 3},  {"thar", 1},  {"ICON", 3},  {"thga", 15}, {"mime", 4},
      {"mcfg", 3}, {"avvd", 2},  {"STRq", 1},  {"data", 1},  {"nini", 1}};
  std::vector<std::uint32_t> expected;
  // Repeats a tag once per resource, so one comparison covers the order of the types, their counts
  // and their grouping.
  for (const auto& [type, count] : counts) expected.insert(expected.end(), count, TagOf(type));
  std::vector<std::uint32_t> types;
  for (const Resource& resource : fork_.resources) types.push_back(resource.type);
  EXPECT_EQ(types, expected);

  // The name list follows the references: 28 for the map's header, 2 + 19 * 8 for the types and
  // 187 * 12 for the references make 2426.
  EXPECT_EQ(U32At(file_, map_ + 24), 28u << 16 | 2426u);  // Offsets of the type list and the name list.
  // The 334 bytes of names end the map, and the map ends the fork.
  EXPECT_EQ(header_ + fork_size_ - map_, 2426u + 334u);
}

TEST_F(ResourceForkTest, ResourcesHaveTheirSizesAttributesAndNames) {
  const struct {
    const char* type;
    std::int16_t id;
    std::size_t size;
    std::uint8_t attributes = 0;
    const char* name = "";
  } cases[] = {{"thng", -18027, 70, 0x10, "IV32"},
               {"thng", -18038, 76, 0, "H.261 Decoder"},
               {"thga", -18207, 72, 0x20},
               {"cdci", -19056, 72, 0x10, "YUV420 codec info"},
               {"ICON", -19127, 128, 0x20},
               {"nini", 1, 20},
               {"mime", -19137, 338},
               {"mime", -19084, 146},
               {"mime", -18471, 119},
               {"mime", -18206, 607},
               {"mcfg", -19137, 204},
               {"mcfg", -19084, 136},
               {"mcfg", -18206, 216}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(testing::Message() << expected.type << " " << expected.id);
    const Resource& resource = Get(expected.type, expected.id);
    EXPECT_EQ(resource.data.size(), expected.size);
    EXPECT_EQ(resource.attributes, expected.attributes);
    EXPECT_EQ(resource.name, expected.name);
  }
  EXPECT_EQ(fork_.Find(TagOf("thng"), 1), nullptr);
}

TEST_F(ResourceForkTest, RecordsAreBigEndianAndTextsInTheHostsSet) {
  // IDs are negative and stored as two's complement: -18909 is 65536 - 18909 = 46627, or B6 23.
  // The `s` suffix keeps the zero bytes, at which a plain C string would end.
  EXPECT_EQ(Text(Get("thng", -18909).data),
            "imdcdslvkrvn\0\0\0\0\0\0\0\0"                      // Description.
            "\0\0\0\0\0\0strn\xB6\x23stri\xB6\x23\0\0\0\0\0\0"  // Code, name, information, icon.
            "\0\x03\0\x12\0\0\0\x09\0\0\0\0\0\x01"              // Version, flags, icon family, platforms.
            "\0\x44\0\x3F"
            "dlle\xB6\x23\0\x04thnr\xB6\x23"s);
  // An entry of 16 bytes leads from a public type and number to a private type and ID. Here "cdci"
  // 1 leads to B5 59, which is -19111.
  EXPECT_EQ(Text(Get("thnr", -19085).data),
            "cdci\0\1\0\0cdci\xB5\x59\0\0"
            "avvd\0\1\0\0avvd\xB5\x73\0\0"s);
  // A Pascal string: 0x1E is 30, the length of the text with 0xAA counted as one byte.
  EXPECT_EQ(Text(Get("strn", -18074).data), "\x1EIndeo\xAA Video R3.2 Decompressor");
  // 5.0.1 final, region 0, the short text, then the long text that starts with it.
  const std::string version = Text(Get("vers", 1).data);
  // The literal is split because a hex escape takes in the digits after it: joined, \x05 and 5
  // would be read as one number.
  EXPECT_EQ(version.substr(0, 12),
            "\x05\x01\x80\0\0\0\x05"
            "5.0.1"s);
  EXPECT_EQ(version.substr(13, 6), "5.0.1 ");
  // Byte 12 is the long text's length, and the text must end the resource exactly.
  EXPECT_EQ(version.size(), 13u + static_cast<std::uint8_t>(version.at(12)));
  EXPECT_EQ(Text(Get("nini", 1).data), "\0\0\0\0dlle\0\x01\0\0\0\0\0\0\0\0\0\0"s);
}

// A reference to a resource, as the records hold it: type, then ID. All zero for none.
struct Reference {
  std::uint32_t type = 0;
  std::int16_t id = 0;
};
// Differs from an empty reference: {} is written as six zero bytes, while this one is not written
// at all. The type ~0 marks the case and does not occur as a real tag in the tables.
constexpr Reference kNoMap = {~0u};  // The record ends before the public map.

// Fixes the type and leaves the ID open, so that the tables can write Strn(-18898) for a
// reference.
template <std::uint32_t kType>
constexpr Reference To(std::int16_t id) {
  return {kType, id};
}
constexpr auto Strn = To<"strn"_tag>, Stri = To<"stri"_tag>, Str = To<"STR "_tag>, Strq = To<"STRq"_tag>;
constexpr auto Icon = To<"ICON"_tag>, Thnr = To<"thnr"_tag>, Thar = To<"thar"_tag>;

// Builds the expected bytes of a resource. The methods return the record, so that fields can be
// chained in the order in which they are stored.
struct Record {
  std::string bytes;

  Record& Big32(std::uint32_t value) {
    // Shifting gives the high byte first whatever the byte order of the machine that runs the
    // test.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
    return *this;
  }
  // Byte() keeps the low eight bits, so the value needs no masking. A negative ID arrives
  // converted modulo 65536.
  Record& Big16(std::uint16_t value) { return Byte(value >> 8).Byte(value); }
  Record& Byte(std::uint32_t value) {
    bytes += static_cast<char>(value);
    return *this;
  }
  Record& Refer(Reference reference) { return Big32(reference.type).Big16(reference.id); }
};

TEST_F(ResourceForkTest, EveryComponentIsRegisteredFieldByField) {
  // `entry_id` can differ from `id`, as components share code: six "twen" rows use the entry at
  // -18558, and the four Indeo rows the one at -18027.
  const struct {
    std::int16_t id;
    std::uint32_t type, subtype, manufacturer, flags, version, registration_flags, platform_flags;
    const char* entry;
    std::int16_t entry_id;
    Reference name, information, icon, map;
  } components[] = {
      // clang-format off
      {-18898, "imdc"_tag, "path"_tag, kKorvane, 0x0, 0x30012, 0x9, 0x13F9BF,
       "Curve_CDComponentDispatch", -18898, Strn(-18898), Stri(-18898), {}, kNoMap},
      {-18975, "mhlr"_tag, "sprt"_tag, kKorvane, 0x0, 0x2000E, 0x19, 0x1,
       "SpriteComponentDispatch", -18975, Str(-18975), {}, {}, kNoMap},
      {-19105, "imdc"_tag, "blit"_tag, kKorvane, 0x0, 0x200017, 0x19, 0x38,
       "Blit_CDComponentDispatch", -19105, {}, {}, {}, kNoMap},
      {-18038, "imdc"_tag, "h261"_tag, kKorvane, 0x0, 0x3000B, 0x19, 0x420,
       "H261_DComponentDispatch", -18038, Strn(-19110), Stri(-19108), {}, {}},
      {-18591, "mhlr"_tag, "twen"_tag, kKorvane, 0x0, 0x2000B, 0x19, 0x1,
       "TweenComponentDispatch", -18591, Str(-18966), Str(-18955), {}, kNoMap},
      {-18589, "twen"_tag, "atom"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "ListTweenComponentDispatch", -18589, Strn(-19182), Stri(-19182), {}, kNoMap},
      {-18548, "twen"_tag, "mulm"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "MultiMatrixTweenComponentDispatch", -18548, Strn(-19155), Stri(-19154), {}, kNoMap},
      {-18590, "twen"_tag, "pzfp"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "PathTweenComponentDispatch", -18558, Strn(-19183), Stri(-19183), {}, kNoMap},
      {-18575, "twen"_tag, "pzmt"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "PathTweenComponentDispatch", -18558, Strn(-19164), Stri(-19163), {}, kNoMap},
      {-18552, "twen"_tag, "pzmr"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "PathTweenComponentDispatch", -18558, Strn(-19159), Stri(-19158), {}, kNoMap},
      {-18546, "twen"_tag, "pzpr"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "PathTweenComponentDispatch", -18558, Strn(-19153), Stri(-19152), {}, kNoMap},
      {-18557, "twen"_tag, "pzxy"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "PathTweenComponentDispatch", -18558, Strn(-19163), Stri(-19162), {}, kNoMap},
      {-18556, "twen"_tag, "pzyx"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "PathTweenComponentDispatch", -18558, Strn(-19162), Stri(-19161), {}, kNoMap},
      {-18551, "twen"_tag, "poly"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "PolygonTweenComponentDispatch", -18551, Strn(-19158), Stri(-19157), {}, kNoMap},
      {-18547, "twen"_tag, "spin"_tag, kKorvane, 0x0, 0x1000B, 0x9, 0x0,
       "SpinTweenComponentDispatch", -18547, Strn(-19154), Stri(-19153), {}, kNoMap},
      {-18911, "imdc"_tag, "geff"_tag, kKorvane, 0x0, 0x30012, 0x9, 0x40003F,
       "GenericEffectPlaybackComponentDispatch", -18911, Strn(-18911), Stri(-18911), {}, kNoMap},
      {-18909, "imdc"_tag, "dslv"_tag, kKorvane, 0x0, 0x30012, 0x9, 0x44003F,
       "DissolveComponentDispatch", -18909, Strn(-18909), Stri(-18909), {}, Thnr(-18909)},
      {-18882, "imdc"_tag, "push"_tag, kKorvane, 0x0, 0x30012, 0x9, 0x44003F,
       "PushSlideComponentDispatch", -18882, Strn(-18883), Stri(-18883), {}, Thnr(-18882)},
      {-18869, "imdc"_tag, "slid"_tag, kKorvane, 0x0, 0x30012, 0x9, 0x44003F,
       "PushSlideComponentDispatch", -18882, Strn(-18882), Stri(-18882), {}, Thar(-18869)},
      {-19133, "imco"_tag, "smc "_tag, kKorvane, 0x0, 0x30015, 0x19, 0x600408,
       "SMC_CDComponentDispatch", -19133, Str(-19134), Str(-19118), Icon(-19134), Thnr(-19133)},
      {-19132, "imdc"_tag, "smc "_tag, kKorvane, 0x0, 0x30015, 0x19, 0x400438,
       "SMC_CDComponentDispatch", -19132, Str(-19134), Str(-19117), Icon(-19134), {}},
      {-19135, "imco"_tag, "rle "_tag, kKorvane, 0x0, 0x30016, 0x19, 0x60043F,
       "RLE_CDComponentDispatch", -19135, Str(-19135), Str(-19120), Icon(-19135), Thnr(-19135)},
      {-19134, "imdc"_tag, "rle "_tag, kKorvane, 0x0, 0x30016, 0x19, 0x40043F,
       "RLE_CDComponentDispatch", -19134, Str(-19135), Str(-19119), Icon(-19135), {}},
      {-19137, "eat "_tag, "VfW "_tag, 0, 0x0, 0x20014, 0x9, 0x346A02,
       "EatAVIComponentDispatch", -19137, Strn(-19181), Stri(-19181), {}, Thnr(-19137)},
      {-19085, "imdc"_tag, "WRLE"_tag, kKorvane, 0x0, 0x2000F, 0x9, 0x2D,
       "BMP_CDComponentDispatch", -19085, Strn(-19119), Stri(-19117), {}, Thnr(-19085)},
      {-19084, "grip"_tag, "BMPf"_tag, kKorvane, 0x0, 0x3000B, 0x9, 0x804200,
       "ImportBMPComponentDispatch", -19084, Strq(-19084), {}, {}, Thnr(-19084)},
      {-18027, "imdc"_tag, "IV32"_tag, "intl"_tag, 0x20, 0x4, 0x9, 0x20,
       "Indeo32_CDComponentDispatch", -18027, Strn(-18074), Stri(-18072), Icon(-19127), kNoMap},
      {-18026, "imdc"_tag, "iv32"_tag, "intl"_tag, 0x20, 0x4, 0x9, 0x20,
       "Indeo32_CDComponentDispatch", -18027, Strn(-18074), Stri(-18072), Icon(-19127), kNoMap},
      {-18025, "imdc"_tag, "IV31"_tag, "intl"_tag, 0x20, 0x4, 0x9, 0x20,
       "Indeo32_CDComponentDispatch", -18027, Strn(-18073), Stri(-18071), Icon(-19127), kNoMap},
      {-18024, "imdc"_tag, "iv31"_tag, "intl"_tag, 0x20, 0x4, 0x9, 0x20,
       "Indeo32_CDComponentDispatch", -18027, Strn(-18073), Stri(-18071), Icon(-19127), kNoMap},
      {-18031, "imdc"_tag, "msvc"_tag, kKorvane, 0x0, 0x3000B, 0x19, 0x20,
       "MSVC_CDComponentDispatch", -18031, Strn(-19107), Stri(-19104), {}, Thnr(-18031)},
      {-18472, "dtcp"_tag, "mrql"_tag, kKorvane, 0x0, 0x10001, 0x19, 0x0,
       "MarquelleComponentDispatch", -18472, Strn(-18572), Stri(-18572), {}, {}},
      {-18471, "eat "_tag, "embd"_tag, 0, 0x0, 0x10001, 0x19, 0x144C20,
       "EatEmbedComponentDispatch", -18471, Strn(-18571), Stri(-18571), {}, Thnr(-18471)},
      {-18921, "sdec"_tag, "QDMC"_tag, "QDes"_tag, 0xC0C, 0x1001D, 0x9, 0xC0C,
       "QDMCDecompressor", -18921, Strn(-18920), Stri(-18921), {}, kNoMap},
      {-18207, "sdec"_tag, 0x6D730055, "FhG "_tag, 0x404, 0x1000B, 0x9, 0x404,
       "__mp3DecompComponentDispatch", -18207, Strn(-18207), Stri(-18207), {}, {}},
      {-18206, "eat "_tag, "Mp3 "_tag, "soun"_tag, 0x346B03, 0x1000C, 0x9, 0x346B03,
       "__mp3ImportComponentDispatch", -18206, Strn(-18207), Stri(-18207), {}, Thnr(-18206)},
      {-18007, "imdc"_tag, "y420"_tag, kKorvane, 0x0, 0x10006, 0x9, 0x379F8,
       "YUV420Dispatcher", -18007, Strn(-18051), Stri(-18054), {}, {}},
      // clang-format on
  };
  for (const auto& c : components) {
    Record expected;
    // Adds up to 70 bytes up to the map and to 76 with it. That agrees with the sizes tested
    // above: 70 for "IV32", which has kNoMap, and 76 for "H.261 Decoder", whose map is empty but
    // present.
    expected.Big32(c.type).Big32(c.subtype).Big32(c.manufacturer).Big32(c.flags).Big32(0).Refer({});
    expected.Refer(c.name).Refer(c.information).Refer(c.icon);
    expected.Big32(c.version).Big32(c.registration_flags).Big16(0).Big32(1).Big32(c.platform_flags);
    expected.Refer({TagOf("dlle"), c.entry_id}).Big16(4);
    if (c.map.type != kNoMap.type) expected.Refer(c.map);
    EXPECT_EQ(Text(Get("thng", c.id).data), expected.bytes) << c.id;
    // The code's resource is the entry's name with a closing zero byte. Adding a std::string
    // brings that byte along; a plain "\0" would add nothing.
    EXPECT_EQ(Text(Get("dlle", c.entry_id).data), c.entry + "\0"s) << c.id;
  }
}

TEST_F(ResourceForkTest, EveryAliasIsRegisteredFieldByField) {
  // An alias names its target by description. For "AVI " the flags wanted are 0 under the mask
  // 0x1000: the target's 0x346A02 has that bit clear, while the alias's own 0x347A02 has it set.
  const struct {
    std::int16_t id;
    std::uint32_t type, subtype, manufacturer, flags;
    Reference name, information;
    std::uint32_t target_type, target_subtype, target_manufacturer, target_flags_mask;
    Reference map;
  } aliases[] = {
      // clang-format off
      {-19136, "eat "_tag, "AVI "_tag, 0, 0x347A02, Strn(-19181), Stri(-19181),
       "eat "_tag, "VfW "_tag, 0, 0x1000, Thnr(-19137)},
      {-18522, "eat "_tag, "VFW "_tag, 0, 0x347A02, Strn(-19181), Stri(-19181),
       "eat "_tag, "VfW "_tag, 0, 0x1000, Thnr(-19137)},
      {-19083, "grip"_tag, "BMP "_tag, kKorvane, 0x805200, Strq(-19084), {},
       "grip"_tag, "BMPf"_tag, 0, 0x0, Thnr(-19084)},
      {-18002, "grip"_tag, "BMP "_tag, kKorvane, 0x804200, Strq(-19084), {},
       "grip"_tag, "BMPf"_tag, 0, 0x0, Thnr(-19084)},
      {-17996, "grip"_tag, "DIB "_tag, kKorvane, 0x805200, Strq(-19084), {},
       "grip"_tag, "BMPf"_tag, 0, 0x0, Thnr(-19084)},
      {-17995, "grip"_tag, "BMPp"_tag, kKorvane, 0x804200, Strq(-19084), {},
       "grip"_tag, "BMPf"_tag, 0, 0x0, Thnr(-19084)},
      {-18207, "sdec"_tag, ".mp3"_tag, "FhG "_tag, 0x404, Strn(-18207), Stri(-18207),
       "sdec"_tag, 0x6D730055, "FhG "_tag, 0x0, {}},
      {-18206, "eat "_tag, "MP3 "_tag, "soun"_tag, 0x347B03, Strn(-18207), Stri(-18207),
       "eat "_tag, "Mp3 "_tag, 0, 0x1000, Thnr(-18206)},
      {-18204, "eat "_tag, "SWA "_tag, "soun"_tag, 0x347B03, Strn(-18207), Stri(-18207),
       "eat "_tag, "Mp3 "_tag, 0, 0x1000, Thnr(-18206)},
      {-18205, "eat "_tag, "SwaT"_tag, "soun"_tag, 0x346B03, Strn(-18207), Stri(-18207),
       "eat "_tag, "Mp3 "_tag, 0, 0x1000, Thnr(-18206)},
      {-18203, "eat "_tag, "MPEG"_tag, "soun"_tag, 0x346B03, Strn(-18207), Stri(-18207),
       "eat "_tag, "Mp3 "_tag, 0, 0x1000, Thnr(-18206)},
      {-18202, "eat "_tag, "PLAY"_tag, "soun"_tag, 0x346B03, Strn(-18207), Stri(-18207),
       "eat "_tag, "Mp3 "_tag, 0, 0x1000, Thnr(-18206)},
      {-18201, "eat "_tag, "MPG3"_tag, "soun"_tag, 0x346B03, Strn(-18207), Stri(-18207),
       "eat "_tag, "Mp3 "_tag, 0, 0x1000, Thnr(-18206)},
      {-18200, "eat "_tag, "MP3 "_tag, "soun"_tag, 0x346B03, Strn(-18207), Stri(-18207),
       "eat "_tag, "Mp3 "_tag, 0, 0x1000, Thnr(-18206)},
      {-17984, "imdc"_tag, "myuv"_tag, kKorvane, 0x0, Strn(-18051), Stri(-18054),
       "imdc"_tag, "y420"_tag, kKorvane, 0x0, {}},
      // clang-format on
  };
  for (const auto& a : aliases) {
    Record expected;
    expected.Big32(a.type).Big32(a.subtype).Big32(a.manufacturer).Big32(a.flags).Big32(0).Refer({});
    expected.Refer(a.name).Refer(a.information).Refer({});
    expected.Big32(a.target_type).Big32(a.target_subtype).Big32(a.target_manufacturer).Big32(0);
    // Unlike in a component, the map reference is present even when empty, and the last field is 1
    // or 0 by whether there is one. The record is therefore 72 bytes in both cases.
    expected.Big32(a.target_flags_mask).Refer(a.map).Big16(a.map.type != 0);
    EXPECT_EQ(Text(Get("thga", a.id).data), expected.bytes) << a.id;
  }
}

TEST_F(ResourceForkTest, EveryCodecDescribesItselfFieldByField) {
  const struct {
    std::int16_t id;
    std::string type_name;
    std::int16_t version, revision;
    std::uint32_t vendor, decompress_flags, compress_flags, format_flags;
    std::pair<std::uint8_t, std::uint8_t> accuracy;  // Compression, then decompression.
    std::pair<std::uint16_t, std::uint16_t> speed;
    std::uint8_t level;
    std::pair<std::int16_t, std::int16_t> minimum;  // Height, then width.
  } codecs[] = {
      // clang-format off
      {-19100, "Curve", 1, 1, kKorvane, 0x13F9BF, 0x0, 0x17BF, {100, 100}, {200, 200}, 100, {1, 1}},
      {-19090, "H.261", 1, 1, kKorvane, 0x420, 0x800430, 0x2040, {100, 100}, {200, 200}, 100, {120, 160}},
      {-19098, "Cross Fade", 1, 1, kKorvane, 0x44003F, 0x0, 0x17BF, {100, 100}, {200, 200}, 100, {1, 1}},
      {-19076, "Push", 1, 1, kKorvane, 0x44003F, 0x0, 0x17BF, {100, 100}, {200, 200}, 100, {1, 1}},
      {-19075, "Slide", 1, 1, kKorvane, 0x44003F, 0x0, 0x17BF, {100, 100}, {200, 200}, 100, {1, 1}},
      {-19132, "Graphics", 1, 2, kKorvane, 0x400438, 0x600408, 0x1C08, {128, 128}, {200, 200}, 128, {4, 4}},
      {-19133, "Graphics", 1, 2, kKorvane, 0x400438, 0x600408, 0x1C08, {128, 128}, {200, 200}, 128, {1, 1}},
      {-19135, "Animation", 1, 1, kKorvane, 0x40043F, 0x60043F, 0x1FFF, {128, 128}, {200, 200}, 128, {1, 1}},
      {-19111, "BMP", 1, 1, kKorvane, 0x2D, 0x0, 0x62D, {100, 100}, {200, 200}, 100, {1, 1}},
      {-19059, "Intel Indeo\xAA Video R3.2", 2, 2, "intl"_tag, 0x838, 0x800420, 0x2040,
       {0, 0}, {0, 0}, 0, {4, 8}},
      {-19067, "Microsoft Video 1", 1, 1, kKorvane, 0x18, 0x0, 0x18, {128, 128}, {200, 199}, 128, {1, 1}},
      {-19056, "YUV420 codec", 1, 0, kKorvane, 0x379F8, 0x0, 0x40, {0, 200}, {0, 200}, 0, {1, 1}},
      // clang-format on
  };
  for (const auto& c : codecs) {
    Record expected;
    // The name fills 32 bytes: its length, the text, and zeros up to 31. A longer name in the
    // table would make the count of zeros wrap, so names must not exceed 31 characters.
    expected.Byte(c.type_name.size()).bytes += c.type_name + std::string(31 - c.type_name.size(), '\0');
    expected.Big16(c.version).Big16(c.revision).Big32(c.vendor);
    expected.Big32(c.decompress_flags).Big32(c.compress_flags).Big32(c.format_flags);
    expected.Byte(c.accuracy.first).Byte(c.accuracy.second).Big16(c.speed.first).Big16(c.speed.second);
    // The zero byte after the level keeps the 16-bit fields that follow at even offsets. With the
    // last line the record comes to 72 bytes.
    expected.Byte(c.level).Byte(0).Big16(c.minimum.first).Big16(c.minimum.second);
    expected.Big16(0).Big16(0).Big32(0);  // No latencies, nothing private.
    EXPECT_EQ(Text(Get("cdci", c.id).data), expected.bytes) << c.id;
  }
}

// Answers the offset behind `count` atoms of an effect's parameter description.
std::size_t SkipParameterAtoms(View data, std::size_t offset, std::uint32_t count) {
  // An atom is a header of 16 bytes, its child atoms, then its values. The header holds the number
  // of children at 8 and of values at 12, so the end can be found only by walking through them.
  for (; count > 0; --count) {
    // Read before the next line moves `offset` past the children, after which the header is out of
    // reach.
    std::uint32_t values = U32At(data, offset + 12);
    offset = SkipParameterAtoms(data, offset + 16, U32At(data, offset + 8));
    // A value has four bytes, a length byte and that many bytes of data: with a length of 4 it
    // takes 9.
    for (; values > 0; --values) offset += 5u + Slice(data, offset + 4, 1).front();
  }
  return offset;
}

TEST_F(ResourceForkTest, EffectParametersParseToTheirExactLength) {
  const std::pair<std::int16_t, std::uint32_t> cases[] = {{-18909, 15}, {-18882, 21}, {-18881, 21}};
  for (const auto& [id, atoms] : cases) {
    const Bytes& data = Get("atms", id).data;
    EXPECT_EQ(U32At(data, 0), atoms) << id;
    // The count stands in the first four bytes, so the atoms begin at 4. Landing exactly on the
    // end shows that the counts agree at every depth; a wrong one would stop short or throw.
    EXPECT_EQ(SkipParameterAtoms(data, 4, atoms), data.size()) << id;
  }
}

// The movie atoms that exactly fill some bytes.
struct Atoms {
  explicit Atoms(View bytes) {
    // A size counts its own 8 bytes of header. One below 8 makes `size - 8` wrap, and Slice then
    // throws, so a size of 0 cannot loop for ever; nor can a size reach past the end.
    while (!bytes.empty()) {
      const std::uint32_t size = U32At(bytes, 0);
      types += (types.empty() ? "" : " ") + Text(Slice(bytes, 4, 4));
      bodies.push_back(Slice(bytes, 8, size - 8));
      bytes = bytes.subspan(size);
    }
  }

  std::string types;
  // Views into the bytes given to the constructor, which must outlive them.
  std::vector<View> bodies;
};

View Descend(View bytes, std::initializer_list<std::size_t> path) {
  // Each step parses one level and goes on with the body at that index, counted from 0. The
  // temporary Atoms may go, since the view points into the original bytes.
  for (const std::size_t index : path) bytes = Atoms(bytes).bodies.at(index);
  return bytes;
}

// A u32 size, then a zlib stream.
Bytes Unpack(View packed) {
  // zlib needs the room beforehand, so the stated size decides the buffer. If the stream unpacks
  // to more, uncompress() fails; if to less, `size` comes back smaller, and the comparison below
  // catches it.
  Bytes plain(U32At(packed, 0));
  auto size = static_cast<uLongf>(plain.size());
  EXPECT_EQ(uncompress(plain.data(), &size, packed.data() + 4, static_cast<uLong>(packed.size() - 4)), Z_OK);
  EXPECT_EQ(size, plain.size());
  return plain;
}

TEST_F(ResourceForkTest, FeaturedMovieUnpacksDownToItsSamples) {
  const Bytes& movie = Get("data", 1000).data;
  // The movie being the largest resource is what gives weight to the test of overlapping data at
  // the end.
  for (const Resource& resource : fork_.resources) EXPECT_LE(resource.data.size(), movie.size());
  ASSERT_EQ(Atoms(movie).types, "moov free wide mdat");
  ASSERT_EQ(Atoms(Descend(movie, {0})).types, "cmov");
  ASSERT_EQ(Atoms(Descend(movie, {0, 0})).types, "dcom cmvd");
  EXPECT_EQ(Text(Descend(movie, {0, 0, 0})), "zlib");

  // Kept in a variable, because the tables below are views into it.
  const Bytes header = Unpack(Descend(movie, {0, 0, 1}));
  ASSERT_EQ(Atoms(Descend(header, {0})).types, "mvhd trak trak trak trak udta");
  // Index 0 is "mvhd", so 1 and 2 are the first two of the four tracks.
  for (const std::size_t track : {1u, 2u}) {
    const Atoms tables(Descend(header, {0, track, 1, 2, 1}));
    ASSERT_EQ(tables.types, "stsd stts stsc stsz stco");
    // Behind four bytes of version and flags, "stsz" holds one size for its samples at 4, and
    // "stco" has its count at 4 and the first offset at 8. The offset counts from the start of the
    // movie, and the sample is packed like the header.
    const Bytes sample = Unpack(Slice(movie, U32At(tables.bodies[4], 8), U32At(tables.bodies[3], 4)));
    // After 12 bytes the sample is a single atom, whose size must reach exactly to the end.
    EXPECT_EQ(12 + U32At(sample, 12), sample.size());
    EXPECT_EQ(Text(Slice(sample, 16, 4)), "yorv");
  }
}

void ExpectRefused(View file, std::string_view reason) {
  std::string problem;
  EXPECT_FALSE(ReadResourceFork(file, problem)) << reason;
  // The reason is looked for within the message, so the reader's wording is part of what these
  // tests fix.
  EXPECT_NE(problem.find(reason), std::string::npos) << '"' << problem << "\" should say " << reason;
}

TEST_F(ResourceForkTest, RefusesACutFile) {
  // The sizes are an empty file, one byte less than a trailer, cuts at the header and at the map,
  // and a file short of its last byte. In none of them do the last 36 bytes form a trailer.
  for (const std::size_t size : {std::size_t{0}, kTrailerSize - 1, header_, map_, file_.size() - 1}) {
    ExpectRefused(View(file_).first(size), "does not end in a trailer");
  }
  // Removing the first block leaves the trailer whole, but its offsets now point 512 bytes too
  // far. As less than 512 bytes lie between fork and trailer, the fork runs over the trailer.
  ExpectRefused(View(file_).subspan(512), "the resource fork lies outside");
}

TEST_F(ResourceForkTest, RefusesDamageAndSaysWhere) {
  // Each case spoils one field in a fresh copy, and the reason shows which check caught it. The
  // `s` suffix is needed where the bytes include zeros.
  const struct {
    std::size_t offset;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {trailer_ + 12, "RSRC", "no entry for the resource fork"},
      {trailer_ + 8, "\xFF\xFF\xFF\xFF", "the data fork lies outside"},
      {trailer_ + 16, "\xFF\xFF\xFF\xFF", "the resource fork lies outside"},
      {trailer_ + 20, "\0\0\0\x08"s, "the resource fork is cut short"},
      {header_ + 4, "\xFF\xFF\xFF\xFF", "the resource map lies outside"},
      {header_ + 8, "\xFF\xFF\xFF\xFF", "the data area lies outside"},
      {header_ + 12, "\0\0\0\x19"s, "the resource map is cut short"},
      {header_ + 256, "\xFF\xFF\xFF\xFF", "a resource's data is cut short"},
      {map_ + 24, "\xFF\xFF", "the type list lies outside"},
      {map_ + 26, "\xFF\xFF", "the name list lies outside"},
      {types_ + 8, "\xFF\xFF", "a reference list lies outside"},
      {references_ + 2, "\x7F\xFF", "a resource's name lies outside"},
      {references_ + 2, "\x01\x4D", "a resource's name is cut short"},
      {references_ + 5, "\xFF\xFF\xFF", "a resource's data lies outside"},
  };
  for (const auto& [offset, bytes, reason] : cases) {
    Bytes damaged = file_;
    std::ranges::copy(bytes, damaged.data() + offset);
    ExpectRefused(damaged, reason);
  }
}

TEST_F(ResourceForkTest, RefusesAMapThatMultipliesItsData) {
  // The place in `resources` serves as the place in the reference list, which holds as long as the
  // reader keeps the order of the map.
  const auto movie_index = static_cast<std::size_t>(&Get("data", 1000) - fork_.resources.data());
  const View movie_entry = Slice(file_, references_ + 12 * movie_index, 12);
  Bytes damaged = file_;
  // Points the 185 entries before the movie at its data. Each entry is valid by itself, so checks
  // of single resources pass, but copying the data for each would fill many times the size of the
  // file.
  for (std::size_t i = 0; i < movie_index; ++i)
    std::ranges::copy(movie_entry, &damaged[references_ + 12 * i]);
  ExpectRefused(damaged, "overlap");
}

}  // namespace
}  // namespace ferrolink::host
