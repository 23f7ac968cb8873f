// Telling run-length bitmap frames from uncompressed ones in a stream that may hold both.
#pragma once

#include "frame/byte_reader.h"

namespace ferrolink::avi {

// True when `frame` reads as run-length codes of `bits`-bit pixels whose end-of-picture code is their last
// two bytes. A narrow frame of runs can be exactly as long as its rows would be uncompressed, so its length
// alone does not tell.
bool IsWholeRunLengthFrame(ByteSpan frame, int bits);

}  // namespace ferrolink::avi
