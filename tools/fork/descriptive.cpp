#include "tools/fork/descriptive.h"

namespace ferrolink::fork {
namespace {

constexpr std::size_t kIconSide = 32;
constexpr std::size_t kCodecNameSize = 32;

// The leftmost pixel is the most significant bit.
std::uint32_t IconRow(const Cursor& row) {
  const std::string& pixels = row.keyword();
  if (pixels.size() != kIconSide || pixels.find_first_not_of(".#") != std::string::npos) {
    row.Fail("a row of an icon is 32 of . and #");
  }
  std::uint32_t bits = 0;
  for (const char pixel : pixels) bits = bits << 1 | (pixel == '#' ? 1 : 0);
  return bits;
}

}  // namespace

void EncodeString(Cursor& in, Resource& resource) { resource.data.CountedText(in.Text()); }

void EncodeStringList(Cursor& in, Resource& resource) {
  resource.data.U16(in.Items().size());
  for (Cursor& item : in.Items()) {
    if (item.keyword() != "item") item.Fail("expected item");
    EncodeString(item, resource);
  }
}

void EncodeIcon(Cursor& in, Resource& resource) {
  if (in.Items().size() != kIconSide) in.Fail("an icon has 32 rows");
  for (const Cursor& row : in.Items()) resource.data.U32(IconRow(row));
}

void EncodeCodecInfo(Cursor& in, Resource& resource) {
  ByteWriter& out = resource.data;
  out.CountedText(in.Field("type_name").Text(kCodecNameSize - 1));
  out.AlignTo(kCodecNameSize);
  out.U16(in.Field("version").U16());
  out.U16(in.Field("revision").U16());
  out.U32(in.Field("vendor").FourCharacters());
  out.U32(in.Field("decompression_flags").U32());
  out.U32(in.Field("compression_flags").U32());
  out.U32(in.Field("format_flags").U32());
  out.U8(in.Field("compression_accuracy").U8());
  out.U8(in.Field("decompression_accuracy").U8());
  out.U16(in.Field("compression_speed").U16());
  out.U16(in.Field("decompression_speed").U16());
  out.U8(in.Field("compression_level").U8());
  out.U8(0);  // Reserved.
  out.U16(in.Field("minimum_height").U16());
  out.U16(in.Field("minimum_width").U16());
  out.Zeros(4);  // The two pipeline latencies: none of our codecs has any.
  out.U32(0);    // Private.
}

void EncodeAviCodes(Cursor& in, Resource& resource) {
  do {
    resource.data.U32(in.FourCharacters());
  } while (!in.AtEnd());
}

}  // namespace ferrolink::fork
