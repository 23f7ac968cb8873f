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

constexpr std::size_t kTrailerSize = 36;

View Slice(View bytes, std::size_t offset, std::size_t length) {
  if (offset > bytes.size() || length > bytes.size() - offset) throw std::out_of_range("past the end");
  return bytes.subspan(offset, length);
}

std::uint32_t U32At(View bytes, std::size_t offset) { return LoadBig32(Slice(bytes, offset, 4).data()); }
std::string Text(View bytes) { return {bytes.begin(), bytes.end()}; }
std::uint32_t TagOf(const std::string& name) { return U32At(Bytes(name.begin(), name.end()), 0); }

// The built library, and where the parts of its fork lie in the file.
class ResourceForkTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    const auto read = ReadResourceFork(file_, problem);
    ASSERT_TRUE(read) << problem;
    fork_ = *read;
  }

  const Resource& Get(const std::string& type, std::int16_t id) const {
    const Resource* resource = fork_.Find(TagOf(type), id);
    if (!resource) throw std::out_of_range("no " + type + " " + std::to_string(id));
    return *resource;
  }

  const Bytes file_ = test::ReadFile(test::LibraryPath());
  const std::size_t trailer_ = file_.size() - kTrailerSize;
  const std::size_t header_ = U32At(file_, trailer_ + 16);
  const std::size_t fork_size_ = U32At(file_, trailer_ + 20);
  const std::size_t map_ = header_ + U32At(file_, header_ + 4);
  const std::size_t types_ = map_ + 28;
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
  EXPECT_LT(trailer_ - (header_ + fork_size_), 512u);
}

TEST_F(ResourceForkTest, MapListsEveryTypeInOrder) {
  const std::pair<const char*, std::size_t> counts[] = {
      {"vers", 1}, {"strn", 26}, {"thng", 37}, {"stri", 26}, {"cdci", 12}, {"dlle", 29}, {"STR ", 9},
      {"STR#", 3}, {"thnr", 10}, {"atms", 3},  {"thar", 1},  {"ICON", 3},  {"thga", 15}, {"mime", 4},
      {"mcfg", 3}, {"avvd", 2},  {"STRq", 1},  {"data", 1},  {"nini", 1}};
  std::vector<std::uint32_t> expected;
  for (const auto& [type, count] : counts) expected.insert(expected.end(), count, TagOf(type));
  std::vector<std::uint32_t> types;
  for (const Resource& resource : fork_.resources) types.push_back(resource.type);
  EXPECT_EQ(types, expected);

  EXPECT_EQ(U32At(file_, map_ + 24), 28u << 16 | 2426u);  // Offsets of the type list and the name list.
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
  EXPECT_EQ(Text(Get("thng", -18909).data),
            "imdcdslvkrvn\0\0\0\0\0\0\0\0"                      // Description.
            "\0\0\0\0\0\0strn\xB6\x23stri\xB6\x23\0\0\0\0\0\0"  // Code, name, information, icon.
            "\0\x03\0\x12\0\0\0\x09\0\0\0\0\0\x01"              // Version, flags, icon family, platforms.
            "\0\x44\0\x3F"
            "dlle\xB6\x23\0\x04thnr\xB6\x23"s);
  EXPECT_EQ(Text(Get("thnr", -19085).data),
            "cdci\0\1\0\0cdci\xB5\x59\0\0"
            "avvd\0\1\0\0avvd\xB5\x73\0\0"s);
  EXPECT_EQ(Text(Get("strn", -18074).data), "\x1EIndeo\xAA Video R3.2 Decompressor");
}

// Answers the offset behind `count` atoms of an effect's parameter description.
std::size_t SkipParameterAtoms(View data, std::size_t offset, std::uint32_t count) {
  for (; count > 0; --count) {
    std::uint32_t values = U32At(data, offset + 12);
    offset = SkipParameterAtoms(data, offset + 16, U32At(data, offset + 8));
    for (; values > 0; --values) offset += 5u + Slice(data, offset + 4, 1).front();
  }
  return offset;
}

TEST_F(ResourceForkTest, EffectParametersParseToTheirExactLength) {
  const std::pair<std::int16_t, std::uint32_t> cases[] = {{-18909, 15}, {-18882, 21}, {-18881, 21}};
  for (const auto& [id, atoms] : cases) {
    const Bytes& data = Get("atms", id).data;
    EXPECT_EQ(U32At(data, 0), atoms) << id;
    EXPECT_EQ(SkipParameterAtoms(data, 4, atoms), data.size()) << id;
  }
}

// The movie atoms that exactly fill some bytes.
struct Atoms {
  explicit Atoms(View bytes) {
    while (!bytes.empty()) {
      const std::uint32_t size = U32At(bytes, 0);
      types += (types.empty() ? "" : " ") + Text(Slice(bytes, 4, 4));
      bodies.push_back(Slice(bytes, 8, size - 8));
      bytes = bytes.subspan(size);
    }
  }

  std::string types;
  std::vector<View> bodies;
};

View Descend(View bytes, std::initializer_list<std::size_t> path) {
  for (const std::size_t index : path) bytes = Atoms(bytes).bodies.at(index);
  return bytes;
}

// A u32 size, then a zlib stream.
Bytes Unpack(View packed) {
  Bytes plain(U32At(packed, 0));
  auto size = static_cast<uLongf>(plain.size());
  EXPECT_EQ(uncompress(plain.data(), &size, packed.data() + 4, static_cast<uLong>(packed.size() - 4)), Z_OK);
  EXPECT_EQ(size, plain.size());
  return plain;
}

TEST_F(ResourceForkTest, FeaturedMovieUnpacksDownToItsSamples) {
  const Bytes& movie = Get("data", 1000).data;
  for (const Resource& resource : fork_.resources) EXPECT_LE(resource.data.size(), movie.size());
  ASSERT_EQ(Atoms(movie).types, "moov free wide mdat");
  ASSERT_EQ(Atoms(Descend(movie, {0})).types, "cmov");
  ASSERT_EQ(Atoms(Descend(movie, {0, 0})).types, "dcom cmvd");
  EXPECT_EQ(Text(Descend(movie, {0, 0, 0})), "zlib");

  const Bytes header = Unpack(Descend(movie, {0, 0, 1}));
  ASSERT_EQ(Atoms(Descend(header, {0})).types, "mvhd trak trak trak trak udta");
  for (const std::size_t track : {1u, 2u}) {
    const Atoms tables(Descend(header, {0, track, 1, 2, 1}));
    ASSERT_EQ(tables.types, "stsd stts stsc stsz stco");
    const Bytes sample = Unpack(Slice(movie, U32At(tables.bodies[4], 8), U32At(tables.bodies[3], 4)));
    EXPECT_EQ(12 + U32At(sample, 12), sample.size());
    EXPECT_EQ(Text(Slice(sample, 16, 4)), "yorv");
  }
}

void ExpectRefused(View file, std::string_view reason) {
  std::string problem;
  EXPECT_FALSE(ReadResourceFork(file, problem)) << reason;
  EXPECT_NE(problem.find(reason), std::string::npos) << '"' << problem << "\" should say " << reason;
}

TEST_F(ResourceForkTest, RefusesACutFile) {
  for (const std::size_t size : {std::size_t{0}, kTrailerSize - 1, header_, map_, file_.size() - 1}) {
    ExpectRefused(View(file_).first(size), "does not end in a trailer");
  }
  ExpectRefused(View(file_).subspan(512), "the resource fork lies outside");
}

TEST_F(ResourceForkTest, RefusesDamageAndSaysWhere) {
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
  const auto movie_index = static_cast<std::size_t>(&Get("data", 1000) - fork_.resources.data());
  const View movie_entry = Slice(file_, references_ + 12 * movie_index, 12);
  Bytes damaged = file_;
  for (std::size_t i = 0; i < movie_index; ++i)
    std::ranges::copy(movie_entry, &damaged[references_ + 12 * i]);
  ExpectRefused(damaged, "overlap");
}

}  // namespace
}  // namespace ferrolink::host
