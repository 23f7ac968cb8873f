// The components that the host knows: its own, and those that component files have registered.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/resources/resource_files.h"
#include "host/services.h"

namespace ferrolink::host {

struct Registration {
  ComponentDescription description = {};
  uint32_t version = 0;
  std::string name;  // Texts are in the host's 8-bit character set.
  std::string information;
  ResourceReference icon;
  ResourceReference public_map;
  ResourceFile file = kNoResourceFile;  // None for the host's own components.
  ComponentEntry entry = nullptr;       // None when the file does not export it, and for an alias.
  std::optional<ComponentDescription> alias_of;
  bool for_all_applications = true;

  void* global_value = nullptr;
  int32_t open_instances = 0;
  bool withdrawn = false;  // It declined to be registered.
};

Component RegisterComponent(Registration registration);
// From then on its number names no component, and searches and aliases pass it over.
void WithdrawComponent(Component component);
// Whether the component answers that it is not to be registered, which it does when what it needs is
// missing. One that cannot be opened or does not take the call is registered.
bool DeclinesRegistration(Component component);

// Null for no component. For an instance that was opened through an alias, this is the alias's target.
Registration* RegistrationOf(AnyComponent component);

// In the order of registration, aliases included.
std::vector<Component> FindComponents(const ComponentDescription& wanted);
Component FindFirstComponent(FourCharTag type, FourCharTag subtype);

// The component that an alias stands for; any other component stands for itself.
Component ResolveAlias(Component component);

// What the component publishes under a type and ID, as stored. Null when it does not.
const Resource* FindPublicResource(Component component, FourCharTag type, int16_t id);

bool InComponentCall();
// From the start of its Open to the end of its Close.
bool IsOpenInstance(ComponentInstance instance);
int CountAllOpenInstances();

}  // namespace ferrolink::host

namespace ferrolink {

struct ComponentInstanceRecord {
  Component component;
  ComponentEntry entry;
  void* storage;
  Component opened_as;  // The component itself, or an alias of it.
};

}  // namespace ferrolink
