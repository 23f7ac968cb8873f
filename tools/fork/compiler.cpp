/*
 * Turns parsed declarations into resources, each through the encoder that `kForms` gives for its
 * type. Compile() reads the leading arguments that the types have in common, lets the encoder read
 * the rest through the same cursor, and then has the cursor report whatever was left unread.
 * CheckKeys() runs once all are compiled, since duplicates and references concern the resources as
 * a set. The order of `kForms` matters too, as TypeListOrder() answers it.
 */
#include "tools/fork/compiler.h"

#include <algorithm>
#include <map>

#include "tools/fork/atom_data.h"
#include "tools/fork/cursor.h"
#include "tools/fork/descriptive.h"
#include "tools/fork/effect_parameters.h"
#include "tools/fork/mime_config.h"
#include "tools/fork/registration.h"

namespace ferrolink::fork {
namespace {

// The type tells forms apart, not the keyword: `string` and `public_map` each serve several types.
struct Form {
  std::string_view keyword;
  Tag type;
  void (*encode)(Cursor& in, Resource& resource);
};

// In the order of the fork's type list.
constexpr Form kForms[] = {
    {"version", MakeTag("vers"), EncodeVersion},
    {"string", MakeTag("strn"), EncodeString},
    {"component", MakeTag("thng"), EncodeComponent},
    {"string", MakeTag("stri"), EncodeString},
    {"codec_info", MakeTag("cdci"), EncodeCodecInfo},
    {"entry_point", MakeTag("dlle"), EncodeEntryPoint},
    {"string", MakeTag("STR "), EncodeString},
    {"string_list", MakeTag("STR#"), EncodeStringList},
    {"public_map", MakeTag("thnr"), EncodePublicMap},
    {"effect_parameters", MakeTag("atms"), EncodeEffectParameters},
    {"public_map", MakeTag("thar"), EncodePublicMap},
    {"icon", MakeTag("ICON"), EncodeIcon},
    {"alias", MakeTag("thga"), EncodeAlias},
    {"container", MakeTag("mime"), EncodeContainer},
    {"mime_config", MakeTag("mcfg"), EncodeMimeConfig},
    {"avi_codes", MakeTag("avvd"), EncodeAviCodes},
    {"string", MakeTag("STRq"), EncodeString},
    {"movie", MakeTag("data"), EncodeMovie},
    {"init", MakeTag("nini"), EncodeInit},
};

const Form& ReadForm(Cursor& in) {
  const Tag type = in.FourCharacters();
  const Form* form = std::ranges::find(kForms, type, &Form::type);
  if (form == std::end(kForms)) in.Fail("unknown resource type");
  // The form was found by type alone, so the keyword is checked against it: `string 'ICON'` fails,
  // and the message names `icon`.
  if (form->keyword != in.keyword()) in.Fail("this type is declared with " + std::string(form->keyword));
  return *form;
}

// keyword 'type' id [named "name"] [purgeable] [locked] contents
Resource Compile(const Statement& declaration) {
  Cursor in(declaration);
  const Form& form = ReadForm(in);
  Resource resource;
  resource.location = in.location();
  resource.key = {form.type, in.S16()};
  // Accept() looks at the next argument alone, so these words have a fixed order: a `purgeable`
  // after `locked` is left for the encoder to meet.
  if (in.Accept("named")) resource.name = in.Text();
  if (in.Accept("purgeable")) resource.attributes |= kPurgeable;
  if (in.Accept("locked")) resource.attributes |= kLocked;
  form.encode(in, resource);
  in.CheckAllRead();
  return resource;
}

void CheckKeys(std::span<const Resource> resources) {
  std::map<ResourceKey, Location> declared;
  for (const Resource& resource : resources) {
    // emplace() keeps the earlier entry, so `first` leads to the first declaration, which the
    // message cites.
    const auto [first, is_new] = declared.emplace(resource.key, resource.location);
    if (!is_new) throw SourceError(resource.location, "already declared at " + ToString(first->second));
  }
  // A second pass, made when all keys are known, so that a resource may refer to one declared
  // after it.
  for (const Resource& resource : resources) {
    for (const auto& [target, location] : resource.references) {
      if (!declared.contains(target)) throw SourceError(location, "no resource has this type and ID");
    }
  }
}

}  // namespace

std::vector<Resource> CompileResources(std::span<const Statement> declarations) {
  std::vector<Resource> resources;
  for (const Statement& declaration : declarations) resources.push_back(Compile(declaration));
  CheckKeys(resources);
  return resources;
}

std::vector<Tag> TypeListOrder() {
  std::vector<Tag> types;
  for (const Form& form : kForms) types.push_back(form.type);
  return types;
}

}  // namespace ferrolink::fork
