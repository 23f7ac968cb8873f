/*
 * Lists the registered components that came from a component file, as JSON or as a table. One
 * function filters and sorts the registrations, and either printer then walks the result. The list
 * holds pointers to the registrations and not copies, so it is printed at once and not kept.
 */
#include "tools/cli/list.h"

#include <algorithm>
#include <iomanip>
#include <nlohmann/json.hpp>

#include "host/registry/registry.h"
#include "host/text/encoding.h"

namespace ferrolink::cli {
namespace {

using Registrations = std::vector<const host::Registration*>;

// Components before aliases, each kind by type.
Registrations LibraryRegistrations() {
  Registrations found;
  for (const Component component : host::FindComponents({})) {
    const host::Registration* registration = host::RegistrationOf(component);
    if (registration->file != kNoResourceFile) found.push_back(registration);
  }
  // `false` sorts before `true`, which puts the aliases last. The sort is stable, so entries of
  // the same kind and type keep the order in which they were found.
  std::ranges::stable_sort(found, {}, [](const host::Registration* registration) {
    return std::pair(registration->alias_of.has_value(), registration->description.type);
  });
  return found;
}

void PrintJSON(const Registrations& registrations, std::ostream& out) {
  // Made an array outright, so that an empty list prints as `[]` and not as `null`.
  auto list = nlohmann::ordered_json::array();
  for (const host::Registration* registration : registrations) {
    const ComponentDescription& description = registration->description;
    list.push_back({{"type", FormatTag(description.type)},
                    {"subtype", FormatTag(description.subtype)},
                    {"manufacturer", FormatTag(description.manufacturer)},
                    {"name", host::HostTextToUTF8(registration->name)},
                    {"alias", registration->alias_of.has_value()}});
  }
  out << list.dump(2) << '\n';
}

void PrintTable(const Registrations& registrations, std::ostream& out) {
  const auto row = [&](const std::string& type, const std::string& subtype, const std::string& manufacturer,
                       const std::string& name) {
    // A width holds only for the next item, so each column sets its own. It pads but never cuts: a
    // type of four characters is followed by two spaces, and a longer text pushes the rest of its
    // row to the right.
    out << std::left << std::setw(6) << type << std::setw(9) << subtype << std::setw(18) << manufacturer
        << name << '\n';
  };
  row("type", "subtype", "manufacturer", "name");
  for (const host::Registration* registration : registrations) {
    const ComponentDescription& description = registration->description;
    std::string name = host::HostTextToUTF8(registration->name);
    if (registration->alias_of) name += " (alias of '" + FormatTag(registration->alias_of->subtype) + "')";
    row(FormatTag(description.type), FormatTag(description.subtype), FormatTag(description.manufacturer),
        name);
  }
}

}  // namespace

// Both printers have the same signature, so the option merely picks a function.
void List(const ListOptions& options, const Console& console) {
  (options.json ? PrintJSON : PrintTable)(LibraryRegistrations(), console.out);
}

}  // namespace ferrolink::cli
