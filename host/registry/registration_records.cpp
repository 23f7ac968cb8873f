// Registers the components and aliases that a resource fork lists.
#include "host/owners.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

constexpr FourCharTag kComponentResourceType = "thng"_tag;
constexpr FourCharTag kAliasResourceType = "thga"_tag;

// Both records begin with a description and the references to code, name, information and icon.
constexpr size_t kNameAt = 26;
constexpr size_t kInformationAt = 32;
constexpr size_t kIconAt = 38;

namespace ComponentRegistrationRecord {
constexpr size_t kVersionAt = 44;
constexpr size_t kPlatformFlagsAt = 58;
constexpr size_t kEntryNameAt = 62;
constexpr size_t kBytes = 70;  // A public map reference may follow.
}  // namespace ComponentRegistrationRecord

namespace ComponentAliasRecord {
constexpr size_t kTargetAt = 44;
constexpr size_t kPublicMapAt = 64;
constexpr size_t kBytes = 72;
}  // namespace ComponentAliasRecord

ComponentDescription LoadDescription(const uint8_t* stored) {
  return {LoadBig32(stored), LoadBig32(stored + 4), LoadBig32(stored + 8), LoadBig32(stored + 12),
          LoadBig32(stored + 16)};
}

Registration ReadCommonFields(ResourceFile file, const uint8_t* record) {
  return {.description = LoadDescription(record),
          .name = ResourceText(file, ResourceReference::Load(record + kNameAt)),
          .information = ResourceText(file, ResourceReference::Load(record + kInformationAt)),
          .icon = ResourceReference::Load(record + kIconAt),
          .file = file};
}

std::optional<Registration> ReadComponent(ResourceFile file, const std::vector<uint8_t>& record) {
  using namespace ComponentRegistrationRecord;
  if (record.size() < kBytes) return std::nullopt;
  Registration registration = ReadCommonFields(file, record.data());
  registration.description.flags = LoadBig32(&record[kPlatformFlagsAt]);
  registration.version = LoadBig32(&record[kVersionAt]);
  registration.entry =
      reinterpret_cast<ComponentEntry>(FindExport(file, ResourceReference::Load(&record[kEntryNameAt])));
  if (record.size() >= kBytes + ResourceReference::kStoredBytes) {
    registration.public_map = ResourceReference::Load(&record[kBytes]);
  }
  return registration;
}

std::optional<Registration> ReadAlias(ResourceFile file, const std::vector<uint8_t>& record) {
  using namespace ComponentAliasRecord;
  if (record.size() < kBytes) return std::nullopt;
  Registration registration = ReadCommonFields(file, record.data());
  registration.alias_of = LoadDescription(&record[kTargetAt]);
  registration.public_map = ResourceReference::Load(&record[kPublicMapAt]);
  return registration;
}

}  // namespace

bool DeclinesRegistration(Component component) {
  UniqueInstance instance;
  if (OpenComponentChecked(component, Out(instance))) return false;
  return Call(instance.get(), kSupportsSelector, kRegister) && Call(instance.get(), kRegister);
}

// A component is asked once all of the file's are in, since opening one may open others.
int32_t RegisterComponentsFromResourceFile(ResourceFile file, bool for_all_applications) {
  const ResourceFork* fork = ForkOf(file);
  if (!fork) return ErrBadParameter;
  std::vector<Component> registered;
  for (const Resource& resource : fork->resources) {
    std::optional<Registration> registration;
    if (resource.type == kComponentResourceType) registration = ReadComponent(file, resource.data);
    if (resource.type == kAliasResourceType) registration = ReadAlias(file, resource.data);
    if (!registration) continue;
    registration->for_all_applications = for_all_applications;
    registered.push_back(RegisterComponent(std::move(*registration)));
  }
  int32_t count = 0;
  for (const Component component : registered) {
    const Registration& registration = *RegistrationOf(component);
    const bool declines = !registration.alias_of && registration.entry && DeclinesRegistration(component);
    if (declines) {
      WithdrawComponent(component);
    } else {
      ++count;
    }
  }
  return count;
}

}  // namespace ferrolink::host
