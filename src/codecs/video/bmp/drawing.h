// Draws a frame, from data that are there whole or arrive in pieces.
#pragma once

#include "codecs/video/bmp/description.h"

namespace ferrolink::bmp {

ResultCode DrawFrame(const DecompressParamBlock& params, const DescribedData& data, int width, int height);

}  // namespace ferrolink::bmp
