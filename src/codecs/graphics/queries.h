// What both Graphics components answer without compressing or drawing.
#pragma once

#include "codecs/graphics/globals.h"

namespace ferrolink::graphics {

ResultCode SMC_CDGetCodecInfo(SMCGlobals& globals, CodecInfoRecord* info);

// Also changes the qualities to the only one that there is: lossless.
ResultCode SMC_CDGetCompressionTime(SMCGlobals&, const PixelMapRecord*, const Rect16*, int16_t,
                                    CodecQuality* spatial, CodecQuality* temporal, uint32_t* time);

ResultCode SMC_CDGetMaxCompressionSize(SMCGlobals&, const PixelMapRecord*, const Rect16* rect, int16_t,
                                       CodecQuality, int32_t* size);

// Answers what the header says; only the header need be there.
ResultCode SMC_CDGetCompressedImageSize(SMCGlobals&, ImageDescHandle, const uint8_t* data, int32_t data_size,
                                        const DataProcRecord*, int32_t* size);

}  // namespace ferrolink::graphics
