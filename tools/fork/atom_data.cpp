/*
 * Turns a block of statements into bytes by walking it recursively. WriteBlock() passes each
 * statement to WriteItem(), which picks a writer by keyword, and the writers of nested structures
 * come back to WriteBlock(). Nested atoms share one ByteWriter, while `define` and `zlib` collect
 * their blocks in a writer of their own. The `Definitions` go along with the walk and last for one
 * resource, so a name given in an inner block stays known after it.
 */
#include "tools/fork/atom_data.h"

#include <zlib.h>

#include <map>

namespace ferrolink::fork {
namespace {

constexpr std::size_t kContainerHeaderSize = 12;
constexpr Tag kRootType = MakeTag("yorv");

// The bytes of each `define` so far. A name is known only after its block, so none can include itself.
using Definitions = std::map<std::string, Bytes>;

void WriteBlock(Cursor& in, Definitions& definitions, ByteWriter& out);

Bytes BlockBytes(Cursor& in, Definitions& definitions) {
  ByteWriter out;
  WriteBlock(in, definitions, out);
  return out.bytes();
}

void Define(Cursor& in, Definitions& definitions) {
  const std::string name = in.Word();
  // The block is encoded before the name is entered, and nothing goes to the output. emplace()
  // leaves an existing name as it was and reports it.
  if (!definitions.emplace(name, BlockBytes(in, definitions)).second) in.Fail(name + " is already defined");
}

const Bytes& LookUp(Cursor& in, const Definitions& definitions) {
  const std::string name = in.Word();
  if (!definitions.contains(name)) in.Fail(name + " is not defined above");
  return definitions.at(name);
}

// Size, type, ID, u16 0, u16 number of children, u32 0, then the children or the data.
void WriteContainerAtom(Cursor& in, Tag type, std::uint32_t id, bool is_parent, Definitions& definitions,
                        ByteWriter& out) {
  out.Sized([&] {
    out.U32(type);
    out.U32(id);
    out.U16(0);
    out.U16(is_parent ? in.Items().size() : 0);
    out.U32(0);
    if (!is_parent) return WriteBlock(in, definitions, out);
    for (Cursor& child : in.Items()) {
      if (child.keyword() != "atom") child.Fail("expected atom");
      const Tag child_type = child.FourCharacters();
      const std::uint32_t child_id = child.U32();
      // A child is a parent when its block holds at least one `atom`, and this loop then demands
      // that keyword of the whole block. A child with an empty block becomes a leaf without data.
      WriteContainerAtom(child, child_type, child_id, child.OptionalField("atom"), definitions, out);
    }
  });
}

void WriteContainer(Cursor& in, Definitions& definitions, ByteWriter& out) {
  out.Zeros(kContainerHeaderSize);
  WriteContainerAtom(in, kRootType, 1, /*is_parent=*/true, definitions, out);
}

// Size, type, contents.
void WriteMovieAtom(Cursor& in, Definitions& definitions, ByteWriter& out) {
  out.Sized([&] {
    out.U32(in.FourCharacters());
    WriteBlock(in, definitions, out);
  });
}

// The u32 size of the plain bytes, then their zlib stream.
void WriteCompressed(Cursor& in, Definitions& definitions, ByteWriter& out) {
  const Bytes plain = BlockBytes(in, definitions);
  const auto plain_size = static_cast<uLong>(plain.size());
  uLongf size = compressBound(plain_size);
  Bytes stream(size);
  // `size` goes in as the room available, the worst case that compressBound() gives, and comes
  // back as the length used. What follows that length in `stream` is left out below.
  if (compress2(stream.data(), &size, plain.data(), plain_size, Z_BEST_COMPRESSION) != Z_OK) {
    in.Fail("compression failed");
  }
  out.U32(plain_size);
  out.Append(std::span(stream).first(size));
}

void PadTo(Cursor& in, ByteWriter& out) {
  // Offsets count from the start of `out`, which nested atoms share but the blocks of `define` and
  // `zlib` do not. After 250 bytes, `pad_to 256` adds 6 zeros; after 256 it adds none.
  const std::size_t offset = in.U32();
  if (out.size() > offset) in.Fail("the data already reach offset " + std::to_string(out.size()));
  out.Zeros(offset - out.size());
}

void WriteValue(Cursor& in, ByteWriter& out) {
  const std::string& kind = in.keyword();
  if (kind == "u8") return out.U8(in.U8());
  if (kind == "u16") return out.U16(in.U16());
  if (kind == "u32") return out.U32(in.U32());
  if (kind == "tag") return out.U32(in.FourCharacters());
  if (kind == "text") return out.Characters(in.Text());
  if (kind == "counted_text") return out.CountedText(in.Text());
  if (kind == "zeros") return out.Zeros(in.U16());
  in.Fail("unknown kind of data");
}

void WriteItem(Cursor& in, Definitions& definitions, ByteWriter& out) {
  const std::string& kind = in.keyword();
  if (kind == "atom") return WriteMovieAtom(in, definitions, out);
  if (kind == "container") return WriteContainer(in, definitions, out);
  if (kind == "zlib") return WriteCompressed(in, definitions, out);
  if (kind == "define") return Define(in, definitions);
  if (kind == "insert") return out.Append(LookUp(in, definitions));
  if (kind == "size_of") return out.U32(LookUp(in, definitions).size());
  if (kind == "pad_to") return PadTo(in, out);
  // One keyword may carry several values, as in `u16 1 2 3`. The test comes last so that a keyword
  // without arguments still reaches WriteValue(), where a missing value or an unknown keyword
  // fails.
  do {
    WriteValue(in, out);
  } while (!in.AtEnd());
}

void WriteBlock(Cursor& in, Definitions& definitions, ByteWriter& out) {
  for (Cursor& item : in.Items()) WriteItem(item, definitions, out);
}

}  // namespace

void EncodeContainer(Cursor& in, Resource& resource) {
  Definitions definitions;
  WriteContainer(in, definitions, resource.data);
}

void EncodeMovie(Cursor& in, Resource& resource) {
  Definitions definitions;
  WriteBlock(in, definitions, resource.data);
}

}  // namespace ferrolink::fork
