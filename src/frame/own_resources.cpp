#include "frame/own_resources.h"

#include "frame/guards.h"

namespace ferrolink {

ResultCode LoadOwnResource(ComponentInstance self, FourCharTag type, int16_t id, Handle& resource) {
  const SharedZoneScope zone(self);
  const AtScopeEnd restore([saved = CurrentResourceFile()] { SelectResourceFile(saved); });
  const ResourceFile file = OpenOwnResourceFile(self);
  if (file == kNoResourceFile) return ErrOutOfMemory;
  const AtScopeEnd close([file] { CloseOwnResourceFile(file); });

  const Handle loaded = LoadResourceByType(type, id);
  if (loaded) EnsureResourceLoaded(loaded);
  if (const ResultCode error = LastResourceError()) return error;
  if (!loaded) return ErrCodecInfoMissing;
  DetachResourceBlock(loaded);
  MakeMovableBlockUnpurgeable(loaded);
  resource = loaded;
  return ResultOK;
}

ResultCode CopyCodecInfo(ComponentInstance self, int16_t id, Handle& cache, CodecInfoRecord* info) {
  if (!info) return ErrBadParameter;
  if (!cache || !*cache) {
    FreeBlock(cache);
    if (const ResultCode error = LoadOwnResource(self, kCodecInfoResourceType, id, cache)) return error;
    MakeMovableBlockPurgeable(cache);
  }
  CopyBytesOverlapSafe(*cache, info, sizeof *info);
  return ResultOK;
}

ResultCode LoadCodecInfo(ComponentInstance self, int16_t id, CodecInfoRecord* info) {
  if (!info) return ErrBadParameter;
  OwnedBlock<> resource;
  if (const ResultCode error = LoadComponentResource(self, kCodecInfoResourceType, id, resource.Out()))
    return error;
  CopyBytesOverlapSafe(*resource.Get(), info, sizeof *info);
  return ResultOK;
}

}  // namespace ferrolink
