// What an H.261 instance keeps.
#pragma once

#include "codecs/video/h261/decoder.h"
#include "frame/records/service_types.h"

namespace ferrolink::h261 {

// The component-wide value, from the first Open to the last Close. The decoder's tables are not in it: they
// are the constant `kSharedTables`.
struct H261SharedGlobals {
  Handle codec_info;
};

struct H261Storage {
  ComponentInstance self;
  ComponentInstance delegate;
  H261SharedGlobals* shared;
  H261Decoder* decoder;  // Null until a destination has been negotiated.
  PixelFormatList wanted_formats;
};

// A decoder of this format stays, with its reference picture; a new one starts black. Failure leaves none.
ResultCode H261NewDecoder(H261Storage& storage, const H261PictureFormat& format);
void H261DisposeDecoder(H261Decoder*& decoder);

ResultCode H261_DLoadSharedGlobals(H261Storage& storage);
void H261_DDisposeSharedGlobals(H261Storage& storage);

}  // namespace ferrolink::h261
