// Writes macroblocks into the current frame. A vector may lead outside the picture, as H.261 does not allow:
// the reference's edge then stands for what lies beyond it.
#pragma once

#include "codecs/video/h261/decoder.h"

namespace ferrolink::h261 {

// The one that has just been read: its prediction plus its transformed blocks.
void H261ReconstructMacroblock(const H261Decoder& decoder, Position origin);

// The reference's samples as they are.
void CopyMacroblock(const H261Decoder& decoder, Position origin, H261MotionVector vector);

}  // namespace ferrolink::h261
