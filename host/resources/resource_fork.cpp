#include "host/resources/resource_fork.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "frame/records/byte_order.h"

namespace ferrolink::host {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kTrailerSize = 36;
constexpr std::size_t kMapReservedSize = 24;
constexpr std::size_t kReferenceEntrySize = 12;
constexpr std::uint16_t kNoName = 0xFFFF;
constexpr std::string_view kSignature = "mkCinevoxel\xAA";

// Never leaves this file: ReadResourceFork turns it into its `problem`.
struct Damage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads big-endian fields from a named stretch of the file, and throws rather than step outside it.
class Region {
 public:
  Region(Bytes bytes, const char* name) : bytes_(bytes), name_(name) {}

  std::size_t size() const { return bytes_.size(); }

  // Offsets count from the first byte that has not been taken yet.
  Region Part(std::size_t offset, std::size_t length, const char* name) const {
    if (offset > size() || length > size() - offset)
      throw Damage(std::string(name) + " lies outside " + name_);
    return {bytes_.subspan(offset, length), name};
  }

  Region From(std::size_t offset, const char* name) const {
    return Part(offset, size() - std::min(offset, size()), name);
  }

  Bytes Take(std::size_t count) {
    if (count > size()) throw Damage(std::string(name_) + " is cut short");
    const Bytes taken = bytes_.first(count);
    bytes_ = bytes_.subspan(count);
    return taken;
  }

  std::uint8_t U8() { return Take(1).front(); }
  std::uint16_t U16() { return LoadBig16(Take(2).data()); }
  std::uint32_t U24() { return LoadBig24(Take(3).data()); }
  std::uint32_t U32() { return LoadBig32(Take(4).data()); }

  std::string Text(std::size_t length) {
    const Bytes characters = Take(length);
    return {characters.begin(), characters.end()};
  }

 private:
  Bytes bytes_;
  const char* name_;
};

// An entry of the trailer: tag, offset, length.
Region ReadTrailerEntry(Region& trailer, std::string_view tag, const Region& body, const char* name) {
  if (trailer.Text(tag.size()) != tag) throw Damage(std::string("the trailer has no entry for ") + name);
  const std::uint32_t offset = trailer.U32();
  return body.Part(offset, trailer.U32(), name);
}

// The trailer ends the file: an entry for each of the two forks, then the signature.
Region LocateFork(Bytes file) {
  if (file.size() < kTrailerSize ||
      Region(file.last(kSignature.size()), "the signature").Text(kSignature.size()) != kSignature) {
    throw Damage("the file does not end in a trailer: it is cut short, or it is not a component file");
  }
  const Region body(file.first(file.size() - kTrailerSize), "the file");
  Region trailer(file.last(kTrailerSize), "the trailer");
  ReadTrailerEntry(trailer, "data", body, "the data fork");
  return ReadTrailerEntry(trailer, "rsrc", body, "the resource fork");
}

struct Areas {
  Region data;
  Region types;  // With the reference lists, whose offsets count from its start.
  Region names;
};

Areas LocateAreas(const Region& fork) {
  Region header = fork;
  const std::uint32_t data_offset = header.U32();
  const std::uint32_t map_offset = header.U32();
  const Region data = fork.Part(data_offset, header.U32(), "the data area");
  const Region map = fork.Part(map_offset, header.U32(), "the resource map");

  Region map_header = map;
  map_header.Take(kMapReservedSize);
  const Region types = map.From(map_header.U16(), "the type list");
  const Region names = map.From(map_header.U16(), "the name list");
  return {data, types, names};
}

// Nothing stops a map from naming the same bytes over and over. Charging every resource against the size of
// the fork keeps the copies in proportion to the file.
class Allowance {
 public:
  explicit Allowance(std::size_t bytes) : left_(bytes) {}

  void Spend(std::size_t bytes) {
    if (bytes > left_) throw Damage("the resources overlap: together they are larger than the fork");
    left_ -= bytes;
  }

 private:
  std::size_t left_;
};

std::string ReadName(const Region& names, std::uint16_t offset) {
  if (offset == kNoName) return {};
  Region name = names.From(offset, "a resource's name");
  return name.Text(name.U8());
}

// A reference entry: ID, name offset, attributes, u24 offset of the data's length word, u32 reserved.
Resource ReadResource(std::uint32_t type, Region& references, const Areas& areas, Allowance& allowance) {
  const auto id = static_cast<std::int16_t>(references.U16());
  const std::string name = ReadName(areas.names, references.U16());
  const std::uint8_t attributes = references.U8();
  Region stored = areas.data.From(references.U24(), "a resource's data");
  references.Take(4);
  const Bytes data = stored.Take(stored.U32());
  allowance.Spend(kReferenceEntrySize + name.size() + data.size());
  return {type, id, attributes, name, {data.begin(), data.end()}};
}

// The type list: a count, then for each type its tag, a count and the offset of its reference list.
// Counts are stored less one.
ResourceFork ReadResources(const Region& fork) {
  const Areas areas = LocateAreas(fork);
  Allowance allowance(fork.size());
  ResourceFork result;
  Region types = areas.types;
  for (int types_left = types.U16() + 1; types_left > 0; --types_left) {
    const std::uint32_t type = types.U32();
    const int count = types.U16() + 1;
    Region references = areas.types.From(types.U16(), "a reference list");
    for (int i = 0; i < count; ++i)
      result.resources.push_back(ReadResource(type, references, areas, allowance));
  }
  return result;
}

}  // namespace

const Resource* ResourceFork::Find(std::uint32_t type, std::int16_t id) const {
  const auto found = std::ranges::find_if(
      resources, [&](const Resource& resource) { return resource.type == type && resource.id == id; });
  return found == resources.end() ? nullptr : &*found;
}

std::optional<ResourceFork> ReadResourceFork(std::span<const std::uint8_t> file, std::string& problem) {
  try {
    return ReadResources(LocateFork(file));
  } catch (const Damage& damage) {
    problem = damage.what();
    return std::nullopt;
  }
}

}  // namespace ferrolink::host
