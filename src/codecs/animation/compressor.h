#pragma once

#include "codecs/animation/globals.h"

namespace ferrolink::animation {

// Comes before the first band of a frame whenever the description may have changed.
ResultCode RLE_CDPreCompress(RLEGlobals& globals, CompressParamBlock* params);

// The buffer must have the worst-case size; with a flush procedure, that of one line.
ResultCode RLE_CDBandCompress(RLEGlobals& globals, CompressParamBlock* params);

}  // namespace ferrolink::animation
