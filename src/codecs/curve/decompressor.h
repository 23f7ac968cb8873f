// The calls with which the base decompressor has frames drawn, and the probe.
#pragma once

#include "codecs/curve/globals.h"

namespace ferrolink::curve {

// negotiation.cpp
ResultCode CurveNegotiateDestination(CurveGlobals& globals, DecompressParamBlock* params);

// frames.cpp
ResultCode CurveInitialize(CurveGlobals& globals, BandCodecSetupRecord* setup);
ResultCode CurvePrepareBand(CurveGlobals& globals, DecompressParamBlock* params, BandDrawRecord* band);
ResultCode CurveRenderBand(CurveGlobals& globals, BandDrawRecord* band);
ResultCode CurveLockForQueue(CurveGlobals& globals);
ResultCode CurveUnlockAfterQueue(CurveGlobals& globals);
ResultCode CurveProbePoint(void*, ImageDescHandle description, const uint8_t* data, int32_t data_size,
                           Point16 point, uint8_t* hit);
void FreeFrameResources(CurveGlobals& globals);

}  // namespace ferrolink::curve
