// Turns decoded planes into packed 4:2:2 pixels.
#pragma once

#include "codecs/video/indeo3/planes.h"
#include "frame/whole_frames.h"

namespace ferrolink::indeo3 {

// `format` is `yuvs` or `yuvu`. An odd width is drawn as a whole pair.
void DrawPlanes(const PlaneSet& planes, const PictureRows& rows, PixelFormat format);

}  // namespace ferrolink::indeo3
