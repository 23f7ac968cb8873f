// The storage of an Indeo instance, and the calls of the base decompressor that work on it.
#pragma once

#include "codecs/video/indeo3/planes.h"
#include "frame/records/image_codec.h"
#include "frame/records/service_types.h"

namespace ferrolink::indeo3 {

struct Indeo32Globals {
  ComponentInstance self;
  ComponentInstance delegate;
  Handle* codec_info;  // The component-wide block.
  PixelFormatList offered_formats;

  // One fixed block holds all six planes of a picture of this size.
  uint8_t* plane_memory;
  int width;
  int height;
  PlaneSets sets;
};

ResultCode Indeo32_CDPreflight(Indeo32Globals& globals, DecompressParamBlock* params);
ResultCode Indeo32_CDInitialize(Indeo32Globals& globals, BandCodecSetupRecord* setup);
ResultCode Indeo32_CDBeginBand(Indeo32Globals& globals, DecompressParamBlock* params, BandDrawRecord* band);
ResultCode Indeo32_CDDrawBand(Indeo32Globals& globals, BandDrawRecord* band);

void FreePlanes(Indeo32Globals& globals);

}  // namespace ferrolink::indeo3
