#include "tools/fork/mime_config.h"

#include "tools/fork/registration.h"

namespace ferrolink::fork {
namespace {

namespace MIMEConfigRecord {
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kEntries = 1;
constexpr std::size_t kAlignment = 4;  // Of the texts that follow lists, from the record's start.
}  // namespace MIMEConfigRecord

// A u32 count, then the texts.
void WriteTextList(Cursor& field, ByteWriter& out) {
  std::vector<std::string> texts;
  while (!field.AtEnd()) texts.push_back(field.Text());
  out.U32(texts.size());
  for (const std::string& text : texts) out.CountedText(text);
}

}  // namespace

void EncodeMimeConfig(Cursor& in, Resource& resource) {
  using namespace MIMEConfigRecord;
  ByteWriter& out = resource.data;
  out.U32(kVersion);
  out.U32(0);
  out.U32(kEntries);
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
