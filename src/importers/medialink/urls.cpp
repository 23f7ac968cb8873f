#include "importers/medialink/urls.h"

#include <cstring>

#include "frame/component_calls.h"
#include "frame/guards.h"
#include "frame/instance.h"

namespace ferrolink::medialink {
namespace {

constexpr char kFragmentMark = '#';

// The handler's answer when both calls succeed; a handler that cannot resolve leaves the plain URL. Running
// out of memory is answered, or a relative URL would be stored as though it were the whole one.
ResultCode ResolveByHandler(ComponentInstance handler, const EatEmbedGlobals& globals, Handle plain,
                            Handle& resolved) {
  resolved = nullptr;
  ResultCode error = DataHandlerAssignReferenceWithAnchor(handler, globals.link, kURLReferenceType, plain);
  if (!error) error = DataHandlerReferenceAsType(handler, kURLReferenceType, &resolved);
  if (!error) return ResultOK;
  FreeBlock(resolved);
  return error == ErrOutOfMemory ? error : ResultOK;
}

}  // namespace

ResultCode EatEmbedResolveURL(const EatEmbedGlobals& globals, const char* url, Handle& reference) {
  if (*url == '\0') return ResultOK;
  OwnedBlock plain;
  if (const ResultCode error = NewMovableBlockFromBytes(url, plain.Out(), std::strlen(url) + 1)) return error;
  if (*url == kFragmentMark) {
    reference = plain.Release();
    return ResultOK;
  }

  ComponentInstance handler = nullptr;
  const Component component = FindDataHandler(globals.link, globals.link_type, kDataHandlerCanRead);
  if (const ResultCode error = OpenComponentChecked(component, &handler)) return error;
  if (!handler) return ErrNoDataHandler;
  Handle resolved = nullptr;
  const ResultCode error = ResolveByHandler(handler, globals, plain.Get(), resolved);
  ReleaseInstance(handler);
  if (error) return error;
  reference = resolved ? resolved : plain.Release();
  return ResultOK;
}

ResultCode EatEmbedAddURLUserData(const EatEmbedGlobals& globals, const char* url, FourCharTag type) {
  OwnedBlock reference;
  if (const ResultCode error = EatEmbedResolveURL(globals, url, *reference.Out())) return error;
  return reference ? AddUserDataItem(globals.collected, reference.Get(), type) : ResultOK;
}

}  // namespace ferrolink::medialink
