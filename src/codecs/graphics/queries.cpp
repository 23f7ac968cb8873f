/*
 * Answers what can be asked without coding a frame: the component's description, which goes
 * through a component-wide cache, and the time, the largest size and a frame's own length, which
 * come from the arguments alone.
 */
#include "codecs/graphics/queries.h"

#include "frame/host_services.h"
#include "frame/own_resources.h"

namespace ferrolink::graphics {
namespace {

constexpr int16_t kCodecInfoResource = -19133;

}  // namespace

// The cached record is the component-wide value.
ResultCode SMC_CDGetCodecInfo(SMCGlobals& globals, CodecInfoRecord* info) {
  auto cache = static_cast<Handle>(ComponentGlobalValue(globals.self));
  const ResultCode result = CopyCodecInfo(globals.self, kCodecInfoResource, cache, info);
  SetComponentGlobalValue(globals.self, cache);
  return result;
}

ResultCode SMC_CDGetCompressionTime(SMCGlobals&, const PixelMapRecord*, const Rect16*, int16_t,
                                    CodecQuality* spatial, CodecQuality* temporal, uint32_t* time) {
  if (spatial) *spatial = kQualityLossless;
  // A temporal quality of 0 stays 0; anything else becomes lossless.
  if (temporal && *temporal != 0) *temporal = kQualityLossless;
  if (time) *time = 0;
  return ResultOK;
}

ResultCode SMC_CDGetMaxCompressionSize(SMCGlobals&, const PixelMapRecord*, const Rect16* rect, int16_t,
                                       CodecQuality, int32_t* size) {
  if (!rect || !size || rect->Width() < 0 || rect->Height() < 0) return ErrBadParameter;
  // Worked out in 64 bits, so that it can be held against the limit before it is narrowed. A
  // picture of 640 x 480 has 160 x 120 blocks: 2571 bytes a block row, 308524 with the header.
  const uint64_t bytes =
      uint64_t{WorstCaseRowBytes(BlocksFor(rect->Width()))} * BlocksFor(rect->Height()) + kHeaderBytes;
  if (bytes > INT32_MAX) return ErrBadParameter;
  *size = static_cast<int32_t>(bytes);
  return ResultOK;
}

ResultCode SMC_CDGetCompressedImageSize(SMCGlobals&, ImageDescHandle, const uint8_t* data, int32_t data_size,
                                        const DataProcRecord*, int32_t* size) {
  if (!data || !size) return ErrBadParameter;
  if (data_size > 0 && data_size < int{kHeaderBytes}) return ErrBadCompressedData;
  *size = static_cast<int32_t>(LengthOf(LoadBig32(data)));
  return ResultOK;
}

}  // namespace ferrolink::graphics
