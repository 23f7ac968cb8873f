/*
 * Collects one public resource, picked by type and ID, from the components that match a
 * description, and returns them as an atom container with a parent atom for each component that
 * publishes it, in registration order.
 */
#include "host/atoms/builder.h"
#include "host/registry/registry.h"

namespace ferrolink::host {

ResultCode LoadComponentResourceList(FourCharTag type, int16_t id, uint32_t,
                                     const ComponentDescription* wanted, void*, void*, AtomContainer* list) {
  if (!wanted || !list) return ErrBadParameter;
  std::vector<StoredAtom> atoms;
  for (const Component component : FindComponents(*wanted)) {
    const Resource* resource = FindPublicResource(component, type, id);
    if (!resource) continue;
    atoms.push_back(
        Parent(kComponentAtomType, static_cast<uint32_t>(component), {Leaf(type, id, resource->data)}));
  }
  *list = NewContainer(atoms).release();
  return *list ? ResultOK : ErrOutOfMemory;
}

}  // namespace ferrolink::host
