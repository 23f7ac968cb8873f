#pragma once

#include "codecs/graphics/globals.h"

namespace ferrolink::graphics {

ResultCode SMC_CDPreCompress(SMCGlobals& globals, CompressParamBlock* params);

// The bounds of the two pictures say where the band starts in them. The buffer must have the worst-case size;
// with a flush procedure, that of one block row.
ResultCode SMC_CDBandCompress(SMCGlobals& globals, CompressParamBlock* params);

}  // namespace ferrolink::graphics
