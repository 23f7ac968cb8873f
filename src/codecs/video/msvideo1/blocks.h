// The block decoders.
#pragma once

#include "frame/whole_frames.h"

namespace ferrolink::msvideo1 {

// Both draw whole blocks to the right, so the rows need that margin, and nothing above the picture.
// 16-bit pixels are written big-endian.
ResultCode MSVideo1Decode8(const PictureRows& rows, ByteSpan frame);
ResultCode MSVideo1Decode16(const PictureRows& rows, ByteSpan frame);

}  // namespace ferrolink::msvideo1
