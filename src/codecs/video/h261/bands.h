// The calls of the base decompressor. A band is always the whole picture, and its data are all in memory.
#pragma once

#include "codecs/video/h261/storage.h"

namespace ferrolink::h261 {

ResultCode H261_DPreflight(H261Storage& storage, DecompressParamBlock* params);
ResultCode H261_DInitialize(H261Storage& storage, BandCodecSetupRecord* setup);
ResultCode H261_DBeginBand(H261Storage& storage, DecompressParamBlock* params, BandDrawRecord* band);

// Each picture builds on the one drawn before it. After a failure the destination is as it was.
ResultCode H261_DDrawBand(H261Storage& storage, BandDrawRecord* band);

}  // namespace ferrolink::h261
