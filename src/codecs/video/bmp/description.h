// What an image description says about the data.
#pragma once

#include "codecs/video/bmp/format.h"
#include "frame/records/image_codec.h"

namespace ferrolink::bmp {

struct DescribedData {
  DataForm form;
  bool compression_stated;  // Movies leave it out, and mean run lengths.
};

// `ErrBadCompressedData` for a depth, a compression or masks that cannot be drawn.
ResultCode ReadDescription(ImageDescHandle description, DescribedData& data);

}  // namespace ferrolink::bmp
