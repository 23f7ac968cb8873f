// The sound description of a stream's wave format, or of the sound inside interleaved DV frames.
#pragma once

#include "frame/byte_reader.h"
#include "importers/avi/globals.h"

namespace ferrolink::avi {

// `format` is the whole `strf` chunk; for the sound of interleaved DV it is empty and `dv` is given, and the
// sound is read from the first DV frame after the read position. Sets the media's time scale to the rate.
// A format whose sound has no rate is refused, and the stream gets no description. A compressed format whose
// decompressor is missing or states no packet size keeps a description without packets, so that the track
// stays and can be named as one that nothing plays, leaves the media at the stream header's rate, and
// answers `ErrNoSoundDecompressor`.
ResultCode AVIDescribeSound(EatAVIGlobals& globals, Media media, ByteSpan format, const DVInformation* dv);

}  // namespace ferrolink::avi
