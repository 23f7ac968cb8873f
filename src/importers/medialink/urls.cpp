#include "importers/medialink/urls.h"

#include <cstring>

#include "frame/component_calls.h"
#include "frame/guards.h"
#include "frame/instance.h"

namespace ferrolink::medialink {
namespace {

constexpr char kFragmentMark = '#';

// The handler's answer when both calls succeed; a handler that cannot resolve leaves the plain URL.
Handle ResolvedByHandler(ComponentInstance handler, const EatEmbedGlobals& storage, Handle plain) {
  Handle resolved = nullptr;
  if (DataHandlerAssignReferenceWithAnchor(handler, storage.link, kURLReferenceType, plain) ||
      DataHandlerReferenceAsType(handler, kURLReferenceType, &resolved)) {
    FreeBlock(resolved);
  }
  return resolved;
}

}  // namespace

ResultCode EatEmbedResolveURL(const EatEmbedGlobals& storage, const char* url, Handle& reference) {
  if (*url == '\0') return ResultOK;
  OwnedBlock plain;
  if (const ResultCode error = NewMovableBlockFromBytes(url, plain.Out(), std::strlen(url) + 1)) return error;
  if (*url == kFragmentMark) {
    reference = plain.Release();
    return ResultOK;
  }

  ComponentInstance handler = nullptr;
  const Component component = FindDataHandler(storage.link, storage.link_type, kDataHandlerCanRead);
  if (const ResultCode error = OpenComponentChecked(component, &handler)) return error;
  if (!handler) return ErrNoDataHandler;
  const Handle resolved = ResolvedByHandler(handler, storage, plain.Get());
  ReleaseInstance(handler);
  reference = resolved ? resolved : plain.Release();
  return ResultOK;
}

ResultCode EatEmbedAddURLUserData(const EatEmbedGlobals& storage, const char* url, FourCharTag type) {
  OwnedBlock reference;
  if (const ResultCode error = EatEmbedResolveURL(storage, url, *reference.Out())) return error;
  return reference ? AddUserDataItem(storage.collected, reference.Get(), type) : ResultOK;
}

}  // namespace ferrolink::medialink
