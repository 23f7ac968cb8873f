#include "tools/fork/effect_parameters.h"

#include <charconv>

namespace ferrolink::fork {
namespace {

// The kinds of value that the text form gives; the host stores each as its kind says.
namespace EffectParameterDescription {
constexpr Tag kText = MakeTag("str ");
constexpr Tag kInteger = MakeTag("long");  // In decimal.
constexpr Tag kFixed = MakeTag("fixd");    // In decimal, to be stored as 16.16.
constexpr Tag kTag = MakeTag("osty");      // Four characters.
}  // namespace EffectParameterDescription

// Keeps the number as it is spelt: the host does the conversion.
std::string DecimalText(Cursor& value) {
  std::string word = value.Word();
  const char* const end = word.data() + word.size();
  double number = 0;
  if (std::from_chars(word.data(), end, number, std::chars_format::fixed).ptr != end || word.size() > 255) {
    value.Fail("expected a decimal number, not " + word);
  }
  return word;
}

// A kind, then the value as a counted text.
void WriteValue(Cursor& value, ByteWriter& out) {
  if (value.keyword() == "text") {
    out.U32(EffectParameterDescription::kText);
    out.CountedText(value.Text());
  } else if (value.keyword() == "integer") {
    out.U32(EffectParameterDescription::kInteger);
    out.CountedText(std::to_string(value.S32()));
  } else if (value.keyword() == "fixed") {
    out.U32(EffectParameterDescription::kFixed);
    out.CountedText(DecimalText(value));
  } else if (value.keyword() == "tag") {
    out.U32(EffectParameterDescription::kTag);
    out.U8(sizeof(Tag));
    out.U32(value.FourCharacters());
  } else {
    value.Fail("expected text, integer, fixed or tag");
  }
}

// Type, ID, number of children, number of values, then the children or the values.
void WriteAtom(Cursor& atom, ByteWriter& out) {
  if (atom.keyword() != "atom") atom.Fail("expected atom");
  const bool has_children = atom.OptionalField("atom") != nullptr;
  const std::size_t count = atom.Items().size();
  out.U32(atom.FourCharacters());
  out.U32(atom.U32());
  out.U32(has_children ? count : 0);
  out.U32(has_children ? 0 : count);
  for (Cursor& item : atom.Items()) (has_children ? WriteAtom : WriteValue)(item, out);
}

}  // namespace

void EncodeEffectParameters(Cursor& in, Resource& resource) {
  resource.data.U32(in.Items().size());
  for (Cursor& atom : in.Items()) WriteAtom(atom, resource.data);
}

}  // namespace ferrolink::fork
