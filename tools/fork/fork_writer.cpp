#include "tools/fork/fork_writer.h"

#include <map>
#include <stdexcept>

namespace ferrolink::fork {
namespace {

constexpr std::size_t kBlockSize = 512;
constexpr std::size_t kTrailerSize = 36;
constexpr std::size_t kForkHeaderSize = 256;
constexpr std::size_t kMapHeaderSize = 28;
constexpr std::size_t kTypeCountSize = 2;
constexpr std::size_t kTypeEntrySize = 8;
constexpr std::size_t kReferenceEntrySize = 12;
constexpr std::size_t kMaxDataOffset = 0xFFFFFF;
constexpr std::uint16_t kNoName = 0xFFFF;

struct Areas {
  ByteWriter data;
  ByteWriter names;
  std::map<Tag, ByteWriter> references;  // One list for each type in use.
};

std::size_t CheckOffset(std::size_t offset, std::size_t max) {
  if (offset > max) throw std::runtime_error("the resources do not fit in a fork");
  return offset;
}

// A reference entry: ID, name offset, attributes, u24 data offset, u32 0.
void Add(const Resource& resource, Areas& areas) {
  ByteWriter& entry = areas.references[resource.key.type];
  entry.U16(static_cast<std::uint16_t>(resource.key.id));
  entry.U16(resource.name ? CheckOffset(areas.names.size(), INT16_MAX) : kNoName);
  entry.U8(resource.attributes);
  entry.U24(CheckOffset(areas.data.size(), kMaxDataOffset));
  entry.U32(0);
  if (resource.name) areas.names.CountedText(*resource.name);
  areas.data.U32(resource.data.size());
  areas.data.Append(resource.data.bytes());
}

// The type list, then the reference lists. Both kinds of count are stored less one.
Bytes WriteLists(const Areas& areas, std::span<const Tag> type_order) {
  const std::size_t type_list_size = kTypeCountSize + kTypeEntrySize * areas.references.size();
  ByteWriter out;
  ByteWriter references;
  out.U16(areas.references.size() - 1);
  for (const Tag type : type_order) {
    if (!areas.references.contains(type)) continue;
    const Bytes& entries = areas.references.at(type).bytes();
    out.U32(type);
    out.U16(entries.size() / kReferenceEntrySize - 1);
    out.U16(type_list_size + references.size());
    references.Append(entries);
  }
  out.Append(references.bytes());
  return out.bytes();
}

Bytes WriteMap(const Areas& areas, std::span<const Tag> type_order) {
  const Bytes lists = WriteLists(areas, type_order);
  ByteWriter out;
  out.Zeros(24);                                                    // Reserved, and the map's attributes.
  out.U16(kMapHeaderSize);                                          // Offset of the type list.
  out.U16(CheckOffset(kMapHeaderSize + lists.size(), UINT16_MAX));  // Offset of the name list.
  out.Append(lists);
  out.Append(areas.names.bytes());
  return out.bytes();
}

void WriteTrailer(std::size_t image_size, std::size_t fork_size, ByteWriter& out) {
  out.U32(MakeTag("data"));
  out.U32(0);
  out.U32(image_size);
  out.U32(MakeTag("rsrc"));
  out.U32(image_size);
  out.U32(fork_size);
  out.Characters("mkCinevoxel\xAA");
}

}  // namespace

Bytes WriteFork(std::span<const Resource> resources, std::span<const Tag> type_order) {
  if (resources.empty()) throw std::runtime_error("the sources declare no resources");
  Areas areas;
  for (const Resource& resource : resources) Add(resource, areas);
  const Bytes map = WriteMap(areas, type_order);

  ByteWriter out;
  out.U32(kForkHeaderSize);
  out.U32(kForkHeaderSize + areas.data.size());
  out.U32(areas.data.size());
  out.U32(map.size());
  out.AlignTo(kForkHeaderSize);
  out.Append(areas.data.bytes());
  out.Append(map);
  return out.bytes();
}

Bytes WriteLibraryFile(std::span<const std::uint8_t> image, std::span<const std::uint8_t> fork) {
  ByteWriter out;
  out.Append(image);
  out.AlignTo(kBlockSize);
  const std::size_t image_size = out.size();
  out.Append(fork);
  out.Zeros((kBlockSize - (out.size() + kTrailerSize) % kBlockSize) % kBlockSize);
  WriteTrailer(image_size, fork.size(), out);
  return out.bytes();
}

}  // namespace ferrolink::fork
