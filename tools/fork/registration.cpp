#include "tools/fork/registration.h"

namespace ferrolink::fork {
namespace {

constexpr std::size_t kReferenceSize = 6;
constexpr std::uint16_t kPlatformType = 4;

// Entries of 16 bytes: public type, public ID, then the local type and ID, each ID followed by zeros.
namespace PublicResourceMap {
constexpr std::size_t kPaddingBytes = 2;
}  // namespace PublicResourceMap

// Type and ID of a resource; all zero for a field that is absent or `none`. Answers whether it named one.
bool WriteReference(Cursor* field, Resource& resource) {
  if (!field || field->Accept("none")) {
    resource.data.Zeros(kReferenceSize);
    return false;
  }
  const ResourceKey target{field->FourCharacters(), field->S16()};
  resource.data.U32(target.type);
  resource.data.U16(static_cast<std::uint16_t>(target.id));
  resource.references.push_back({target, field->location()});
  return true;
}

// The 44 bytes with which components and aliases both begin.
void WriteIdentity(Cursor& in, Resource& resource) {
  WriteDescription(in, resource.data);
  resource.data.Zeros(kReferenceSize);  // No code resource: the platform entry names the code.
  for (const char* field : {"name", "information", "icon"}) WriteReference(in.OptionalField(field), resource);
}

}  // namespace

void WriteDescription(Cursor& in, ByteWriter& out) {
  for (const char* name : {"type", "subtype", "manufacturer"}) out.U32(in.Field(name).FourCharacters());
  for (const char* name : {"flags", "flags_mask"}) {
    Cursor* field = in.OptionalField(name);
    out.U32(field ? field->U32() : 0);
  }
}

void EncodeComponent(Cursor& in, Resource& resource) {
  ByteWriter& out = resource.data;
  WriteIdentity(in, resource);
  out.U32(in.Field("version").U32());
  out.U32(in.Field("registration_flags").U32());
  out.U16(0);  // Icon family.
  out.U32(1);  // Number of platform entries.
  out.U32(in.Field("platform_flags").U32());
  WriteReference(&in.Field("entry"), resource);
  out.U16(kPlatformType);
  if (Cursor* map = in.OptionalField("public_map")) WriteReference(map, resource);
}

void EncodeAlias(Cursor& in, Resource& resource) {
  WriteIdentity(in, resource);
  WriteDescription(in.Field("target"), resource.data);
  const bool has_map = WriteReference(in.OptionalField("public_map"), resource);
  resource.data.U16(has_map ? 1 : 0);
}

// Each entry: public type and ID, 2 zero bytes, local type and ID, 2 zero bytes.
void EncodePublicMap(Cursor& in, Resource& resource) {
  using PublicResourceMap::kPaddingBytes;
  for (Cursor& entry : in.Items()) {
    if (entry.keyword() != "publish") entry.Fail("expected publish");
    resource.data.U32(entry.FourCharacters());
    resource.data.U16(static_cast<std::uint16_t>(entry.S16()));
    resource.data.Zeros(kPaddingBytes);
    if (!entry.Accept("from")) entry.Fail("expected from");
    WriteReference(&entry, resource);
    resource.data.Zeros(kPaddingBytes);
  }
}

void EncodeEntryPoint(Cursor& in, Resource& resource) {
  resource.data.Characters(in.Text());
  resource.data.U8(0);
}

void EncodeInit(Cursor& in, Resource& resource) {
  resource.data.Zeros(4);
  WriteReference(&in.Field("entry"), resource);
  resource.data.Zeros(10);
}

void EncodeVersion(Cursor& in, Resource& resource) {
  ByteWriter& out = resource.data;
  out.U32(in.Field("number").U32());
  out.U16(in.Field("region").U16());
  out.CountedText(in.Field("short_text").Text());
  out.CountedText(in.Field("long_text").Text());
}

}  // namespace ferrolink::fork
