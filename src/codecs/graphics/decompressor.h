// The calls that the base image decompressor makes on the Graphics decompressor.
#pragma once

#include "codecs/graphics/globals.h"

namespace ferrolink::graphics {

// All that drawing a band needs, for the band may be drawn after later frames have been prepared.
struct SMCDecompressRecord {
  Decoder decoder;
  int scale;
  int blocks_per_row;
  int block_rows;

  // These are for a frame's first band. A later one goes on where the band before it stopped.
  bool first_band;
  bool reset_caches;
  int rows_above;  // Block rows to parse without drawing them.
  size_t data_bytes;
};

ResultCode SMC_CDPreflight(SMCGlobals& globals, DecompressParamBlock* params);
ResultCode SMC_CDInitialize(SMCGlobals& globals, BandCodecSetupRecord* setup);
ResultCode SMC_CDBeginBand(SMCGlobals& globals, DecompressParamBlock* params, BandDrawRecord* band);
ResultCode SMC_CDDrawBand(SMCGlobals& globals, BandDrawRecord* band);
ResultCode SMC_CDQueueStarting(SMCGlobals& globals);
ResultCode SMC_CDQueueStopping(SMCGlobals& globals);

// Frees the decoder's caches; the next band makes them again.
void SMCDisposeCaches(DecompressorState& state);

}  // namespace ferrolink::graphics
