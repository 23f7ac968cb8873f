// Decodes the three planes of a frame.
#pragma once

#include "codecs/video/indeo3/planes.h"
#include "codecs/video/indeo3/tables.h"
#include "frame/byte_reader.h"

namespace ferrolink::indeo3 {

// `bitstream` starts with a whole `BitstreamHeader`, which is not a null frame's. On success `picture` is the
// set that was decoded. Without tables the answer is `ErrNotImplemented` for a frame that needs them, and for
// one that builds on what such a frame left out.
ResultCode DecodeFrame(ByteSpan bitstream, const Tables* tables, PlaneSets& sets, const PlaneSet*& picture);

}  // namespace ferrolink::indeo3
