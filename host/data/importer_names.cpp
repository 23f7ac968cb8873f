/*
 * Orders the importers of one type by how well they fit some data. One list of registrations is
 * gone over three times: for those that publish the data's MIME type, for those that claim the
 * extension of the name, and for the rest. A component that several passes reach keeps its first
 * place, so the earliest match settles both its position and whether it counts as named.
 */
#include "host/data/importer_names.h"

#include <algorithm>

#include "host/data/urls.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

// In a registration's flags.
constexpr uint32_t kSubtypeIsExtension = 0x1000;

// The public MIME list is an atom container whose texts are lists with commas.
constexpr int16_t kMIMEListId = 1;
constexpr FourCharTag kMIMETypeAtom = "mime"_tag;
constexpr FourCharTag kExtensionsAtom = "ext "_tag;

// Recurses past one comma at a time and compares items whole, spaces included: "mov,qt" holds
// "QT", but "mov, qt" does not.
bool ListHolds(std::string_view list, std::string_view wanted) {
  const size_t comma = list.find(',');
  return EqualIgnoringCase(list.substr(0, comma), wanted) ||
         (comma != std::string_view::npos && ListHolds(list.substr(comma + 1), wanted));
}

bool Publishes(Component component, FourCharTag atom_type, std::string_view wanted) {
  const Resource* resource = FindPublicResource(component, kMIMEResourceType, kMIMEListId);
  // An empty text would equal an empty item, such as the one after a final comma, so data without
  // a type or an extension match nothing here.
  if (wanted.empty() || !resource || !HoldsAtomContainer(resource->data.data(), resource->data.size())) {
    return false;
  }
  // The atom calls take the address of a byte pointer, the shape of a handle, so a local pointer
  // stands in for a block.
  auto* stored = const_cast<uint8_t*>(resource->data.data());
  const int count = CountChildAtoms(&stored, kRootAtom, atom_type);
  for (int index = 1; index <= count; ++index) {
    const AtomRef atom = LocateChildAtomByIndex(&stored, kRootAtom, atom_type, index, nullptr);
    const uint8_t* text = nullptr;
    int32_t size = 0;
    if (AtomDataPointer(&stored, atom, &size, &text)) continue;
    if (ListHolds({reinterpret_cast<const char*>(text), static_cast<size_t>(size)}, wanted)) return true;
  }
  return false;
}

bool IsRegisteredFor(Component component, std::string extension) {
  const ComponentDescription& description = RegistrationOf(component)->description;
  // A longer extension must be refused before the resize below, which would cut it to four bytes
  // and let it match by its beginning.
  if (!(description.flags & kSubtypeIsExtension) || extension.size() > sizeof(FourCharTag)) return false;
  std::string subtype(sizeof(FourCharTag), '\0');
  StoreBig32(subtype.data(), description.subtype);
  // Short extensions are padded as subtypes are: "qt" becomes "qt" and two spaces.
  extension.resize(subtype.size(), ' ');
  return EqualIgnoringCase(subtype, extension);
}

}  // namespace

std::vector<ImporterCandidate> ImportersByName(FourCharTag importer_type, const DataLocation& location) {
  const size_t dot = location.name.rfind('.');
  // Only the part after the last dot counts: "a.tar.gz" gives "gz".
  const std::string extension = dot == std::string::npos ? "" : location.name.substr(dot + 1);
  const std::vector<Component> registered = FindComponents({.type = importer_type});

  std::vector<ImporterCandidate> candidates;
  const auto add = [&](Component component, bool is_named) {
    // Aliases are resolved before the search for duplicates, so an alias and its target make one
    // candidate. The passes below still judge each registration by its own description and
    // resources.
    component = ResolveAlias(component);
    if (component == Component::kNone) return;
    if (std::ranges::count(candidates, component, &ImporterCandidate::component) > 0) return;
    candidates.push_back({component, is_named});
  };
  for (const Component component : registered) {
    if (Publishes(component, kMIMETypeAtom, location.mime_type)) add(component, true);
  }
  for (const Component component : registered) {
    if (IsRegisteredFor(component, extension) || Publishes(component, kExtensionsAtom, extension)) {
      add(component, true);
    }
  }
  for (const Component component : registered) add(component, false);
  return candidates;
}

}  // namespace ferrolink::host
