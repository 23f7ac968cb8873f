#include "frame/own_resources.h"

#include "frame/guards.h"

namespace ferrolink {
namespace {

// A block that is too short for a whole record comes from a damaged file, and counts as none.
bool HoldsCodecInfo(Handle block) { return MovableBlockSize(block) >= sizeof(CodecInfoRecord); }

}  // namespace

ResultCode LoadOwnResource(ComponentInstance self, FourCharTag type, int16_t id, Handle& resource) {
  const SharedZoneScope zone(self);
  const AtScopeEnd restore([saved = CurrentResourceFile()] { SelectResourceFile(saved); });
  const ResourceFile file = OpenOwnResourceFile(self);
  if (file == kNoResourceFile) return ErrOutOfMemory;
  const AtScopeEnd close([file] { CloseOwnResourceFile(file); });

  const Handle loaded = LoadResourceByType(type, id);
  if (loaded) EnsureResourceLoaded(loaded);
  if (const ResultCode error = LastResourceError()) return error;
  if (!loaded || (type == kCodecInfoResourceType && !HoldsCodecInfo(loaded))) return ErrCodecInfoMissing;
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
  if (!HoldsCodecInfo(resource.Get())) return ErrCodecInfoMissing;
  CopyBytesOverlapSafe(*resource.Get(), info, sizeof *info);
  return ResultOK;
}

}  // namespace ferrolink
