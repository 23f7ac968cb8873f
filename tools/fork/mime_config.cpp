#include "tools/fork/mime_config.h"

#include "tools/fork/registration.h"

namespace ferrolink::fork {
namespace {

constexpr std::uint32_t kRecordVersion = 2;
constexpr std::size_t kAlignment = 4;

// A u32 count, then the texts.
void WriteTextList(Cursor& field, ByteWriter& out) {
  std::vector<std::string> texts;
  while (!field.AtEnd()) texts.push_back(field.Text());
  out.U32(texts.size());
  for (const std::string& text : texts) out.CountedText(text);
}

}  // namespace

void EncodeMimeConfig(Cursor& in, Resource& resource) {
  ByteWriter& out = resource.data;
  out.U32(kRecordVersion);
  out.U32(0);
  out.U32(1);  // Number of entries.
  out.U32(in.Field("tag").FourCharacters());
  out.U32(in.Field("flags").U32());
  out.U32(in.Field("file_type").FourCharacters());
  out.U32(in.Field("creator").FourCharacters());
  WriteDescription(in.Field("importer"), out);
  out.U32(in.Field("extension_code").FourCharacters());
  out.U32(in.Field("group").FourCharacters());
  WriteTextList(in.Field("format_names"), out);
  out.AlignTo(kAlignment);
  for (const char* field : {"kind", "extensions", "application", "importer_name", "notice"}) {
    out.CountedText(in.Field(field).Text());
  }
  out.AlignTo(kAlignment);
  WriteTextList(in.Field("mime_types"), out);
}

}  // namespace ferrolink::fork
