// What the sprite and tween media handlers have in common.
#pragma once

#include "frame/byte_reader.h"
#include "frame/records/service_types.h"

namespace ferrolink {

// Serves ReportName from a string list whose items are the number and the name.
ResultCode ReportMediaName(ComponentInstance self, int16_t list_id, uint8_t* name, int32_t* number);

// Swaps up to `count` u32 fields, from the version on, as far as the description covers them.
void FlipDescriptionFields(Handle description, size_t count);

// The subtype of the data decompressor that the samples of a description need, or 0.
FourCharTag SampleCompression(Handle description);

// A compressed sample is the big-endian u32 size of an atom container, then the container, packed. The
// caller owns the fixed block, which holds a container. The sample must not lie in a block that can move.
ResultCode UnpackAtomSample(ComponentInstance decompressor, ByteSpan sample, uint8_t*& container);

}  // namespace ferrolink
