// The sound description of a stream's wave format, or of the sound inside interleaved DV frames.
#pragma once

#include "frame/byte_reader.h"
#include "importers/avi/storage.h"

namespace ferrolink::avi {

// `format` is the whole `strf` chunk; for the sound of interleaved DV it is empty and `dv` is given, and the
// sound is read from the first DV frame after the read position. Sets the media's time scale to the rate.
// A format whose sound has no rate or no packet size is refused, and the stream gets no description.
ResultCode AVIDescribeSound(EatAVIGlobals& storage, Media media, ByteSpan format, const DVInformation* dv);

}  // namespace ferrolink::avi
