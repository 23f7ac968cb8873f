// Pictures as the commands write them: PNG files of 8-bit red, green and blue.
#pragma once

#include "host/imaging/pixel_view.h"
#include "tools/cli/output.h"

namespace ferrolink::cli {

// Takes the picture a row at a time, so that no more than a few rows are held besides the picture itself.
void WritePNG(const host::PixelView& picture, OutputFile& file);

}  // namespace ferrolink::cli
