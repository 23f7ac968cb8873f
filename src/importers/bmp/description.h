// The image description by which the BMP data decompressor draws a file's pixels.
#pragma once

#include "frame/records/image_codec.h"
#include "importers/bmp/headers.h"

namespace ferrolink::bmp_importer {

// The description is the caller's once it is made, even if it cannot be completed.
ResultCode DescribeBitmap(const BitmapHeaders& headers, ImageDescHandle& description);

}  // namespace ferrolink::bmp_importer
