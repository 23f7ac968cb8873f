// From a data reference to the data handler that serves it.
#include "host/data/references.h"
#include "host/registry/registry.h"

namespace ferrolink::host {

// Gives kNone for any flag besides reading and for a reference that cannot be located; otherwise
// the type alone decides.
Component FindDataHandler(Handle reference, FourCharTag type, uint32_t flags) {
  DataLocation location;
  if (flags & ~kDataHandlerCanRead || LocateData(reference, type, location)) return Component::kNone;
  return FindFirstComponent(kDataHandlerType, type);
}

ResultCode OpenDataHandlerForReference(Handle reference, FourCharTag type, Handle anchor,
                                       FourCharTag anchor_type, TimeBase time_base, uint32_t flags,
                                       ComponentInstance* handler) {
  using namespace DataHandlerCalls;
  if (!handler) return ErrBadParameter;
  *handler = nullptr;
  // With an anchor, the anchor and its type choose the handler, and the reference is only handed
  // over along with them.
  const Component component =
      anchor ? FindDataHandler(anchor, anchor_type, flags) : FindDataHandler(reference, type, flags);
  if (component == Component::kNone) return ErrNoDataHandler;

  // Owns the instance until the end, so a failed assignment does not leave it open and the
  // caller's handler stays null.
  UniqueInstance opened;
  if (const ResultCode error = OpenComponentChecked(component, Out(opened))) return error;
  const ResultCode error = anchor ? Call(opened.get(), kAssignReferenceWithAnchor, anchor, type, reference)
                                  : Call(opened.get(), kAssignReference, reference);
  if (error) return error;
  // The result is ignored, so a handler that does not serve this call can still be used.
  Call(opened.get(), kAttachTimeBase, time_base);
  *handler = opened.release();
  return ResultOK;
}

}  // namespace ferrolink::host
