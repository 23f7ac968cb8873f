// The calls that the base image decompressor makes on the Animation decompressor.
#pragma once

#include "codecs/animation/globals.h"

namespace ferrolink::animation {

// All that drawing a band needs, for the band may be drawn after later frames have been prepared.
struct RLEFrameRecord {
  LineShape shape;
  int height;
  LineRoutineChoice routine;
  LinePosition position;
  int start_line;
  int stop_line;
  bool partial;

  // Where the changed pixels are to be marked, and the flags that say so; null when they cannot be.
  const MaskBitmapRecord* changes;
  DecompressParamBlock* params;
};

ResultCode RLE_CDPreflight(RLEGlobals& globals, DecompressParamBlock* params);
ResultCode RLE_CDInitialize(RLEGlobals& globals, BandCodecSetupRecord* setup);
ResultCode RLE_CDBeginBand(RLEGlobals& globals, DecompressParamBlock* params, BandDrawRecord* band);
ResultCode RLE_CDDrawBand(RLEGlobals& globals, BandDrawRecord* band);
ResultCode RLE_CDQueueStarting(RLEGlobals& globals);
ResultCode RLE_CDQueueStopping(RLEGlobals& globals);

void UnlockMaskRuns(DecompressorState& state);
void FreeDecompressorState(DecompressorState& state);

}  // namespace ferrolink::animation
