// The image map: an 8-bit picture that a compressor is given beside the source, for probing the frame.
#pragma once

#include "codecs/animation/format.h"
#include "frame/records/image_codec.h"

namespace ferrolink::animation {

const SourceDataEntry* FindImageMapSource(const SourceDataEntry* sources);

// Both give 0 bytes for a source that is not raw 8-bit pixels, which the frame then goes without.
int64_t WorstCaseImageMapBytes(const SourceDataEntry& map);
ResultCode WriteImageMapAtom(const SourceDataEntry& map, uint8_t* atom, size_t& length);

}  // namespace ferrolink::animation
