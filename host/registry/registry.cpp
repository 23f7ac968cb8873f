#include "host/registry/registry.h"

#include <algorithm>
#include <deque>

#include "host/owners.h"

namespace ferrolink::host {
namespace {

// No instance lies at an address this low.
constexpr Slot kHighestComponentNumber = 0xFFFF;

// A public map is a list of {public type, public ID, 0, local type, local ID, 0}.
constexpr size_t kPublicEntryBytes = 16;
constexpr size_t kLocalReferenceOffset = 8;

std::deque<Registration>& Registrations() {
  static auto& registrations = *new std::deque<Registration>;  // Outlives every instance.
  return registrations;
}

bool Matches(const ComponentDescription& wanted, const ComponentDescription& found) {
  const auto agree = [](FourCharTag want, FourCharTag have) { return want == 0 || want == have; };
  return agree(wanted.type, found.type) && agree(wanted.subtype, found.subtype) &&
         agree(wanted.manufacturer, found.manufacturer) &&
         ((wanted.flags ^ found.flags) & wanted.flags_mask) == 0;
}

// Null for a component number, and for an instance that is not open: such a value names no component.
ComponentInstance InstanceOrNull(AnyComponent component) {
  const bool is_instance = component.value < 0 || component.value > kHighestComponentNumber;
  const auto instance = FromSlot<ComponentInstance>(component.value);
  return is_instance && IsOpenInstance(instance) ? instance : nullptr;
}

ResultCode FillTextBlock(Handle block, const std::string& text) {
  std::vector<uint8_t> bytes(text.size() + 1, static_cast<uint8_t>(text.size()));
  std::ranges::copy(text, bytes.begin() + 1);
  return FillBlock(block, bytes);
}

}  // namespace

Component RegisterComponent(Registration registration) {
  Registrations().push_back(std::move(registration));
  return static_cast<Component>(Registrations().size());
}

void WithdrawComponent(Component component) {
  if (Registration* registration = RegistrationOf(component)) registration->withdrawn = true;
}

Registration* RegistrationOf(AnyComponent component) {
  if (const ComponentInstance instance = InstanceOrNull(component)) component = instance->component;
  const size_t index = static_cast<size_t>(component.value) - 1;
  if (index >= Registrations().size() || Registrations()[index].withdrawn) return nullptr;
  return &Registrations()[index];
}

std::vector<Component> FindComponents(const ComponentDescription& wanted) {
  std::vector<Component> found;
  uint32_t number = 0;
  for (const Registration& registration : Registrations()) {
    ++number;
    if (!registration.withdrawn && Matches(wanted, registration.description)) {
      found.push_back(static_cast<Component>(number));
    }
  }
  return found;
}

Component FindFirstComponent(FourCharTag type, FourCharTag subtype) {
  const std::vector<Component> found = FindComponents({.type = type, .subtype = subtype});
  return found.empty() ? Component::kNone : found.front();
}

Component ResolveAlias(Component component) {
  const Registration* registration = RegistrationOf(component);
  if (!registration || !registration->alias_of) return component;
  for (const Component target : FindComponents(*registration->alias_of)) {
    if (!RegistrationOf(target)->alias_of) return target;
  }
  return Component::kNone;
}

const Resource* FindPublicResource(Component component, FourCharTag type, int16_t id) {
  const Registration* registration = RegistrationOf(component);
  const Resource* map = registration ? FindResource(registration->file, registration->public_map) : nullptr;
  for (size_t at = 0; map && at + kPublicEntryBytes <= map->data.size(); at += kPublicEntryBytes) {
    if (ResourceReference::Load(&map->data[at]) != ResourceReference{type, id}) continue;
    return FindResource(registration->file, ResourceReference::Load(&map->data[at + kLocalReferenceOffset]));
  }
  return nullptr;
}

ResultCode DescribeComponent(AnyComponent component, ComponentDescription* description, Handle name,
                             Handle information, Handle icon) {
  if (const ComponentInstance instance = InstanceOrNull(component)) component = instance->opened_as;
  const Registration* registration = RegistrationOf(component);
  if (!registration) return ErrNoComponent;
  if (description) *description = registration->description;
  ResultCode error = ResultOK;
  if (name) error = FillTextBlock(name, registration->name);
  if (information && !error) error = FillTextBlock(information, registration->information);
  if (icon && !error) {
    const Resource* picture = FindResource(registration->file, registration->icon);
    error = FillBlock(icon, picture ? std::span(picture->data) : std::span<const uint8_t>());
  }
  return error;
}

bool ComponentUsesLocalHeap(ComponentInstance instance) {
  const Registration* registration = RegistrationOf(instance);
  return registration && !registration->for_all_applications;
}

void* ComponentGlobalValue(AnyComponent component) {
  const Registration* registration = RegistrationOf(component);
  return registration ? registration->global_value : nullptr;
}

void SetComponentGlobalValue(AnyComponent component, void* value) {
  if (Registration* registration = RegistrationOf(component)) registration->global_value = value;
}

int32_t CountOpenInstances(AnyComponent component) {
  const Registration* registration = RegistrationOf(component);
  return registration ? registration->open_instances : 0;
}

int CountAllOpenInstances() {
  int count = 0;
  for (const Registration& registration : Registrations()) count += registration.open_instances;
  return count;
}

}  // namespace ferrolink::host
