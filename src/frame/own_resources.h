// Resources of the library's own file.
#pragma once

#include "frame/records/service_types.h"

namespace ferrolink {

// Loads a resource into a block of the caller's, in the shared zone where the component has one. The
// current resource file stays as it was. Codec information that is not a whole record is missing.
ResultCode LoadOwnResource(ComponentInstance self, FourCharTag type, int16_t id, Handle& resource);

// Serves DescribeCodec from a purgeable copy of the `cdci` resource, which is loaded into `cache` when it
// is not there or has been purged. `cache` must not lie in a block that can move.
ResultCode CopyCodecInfo(ComponentInstance self, int16_t id, Handle& cache, CodecInfoRecord* info);

// The same for a codec that keeps no copy.
ResultCode LoadCodecInfo(ComponentInstance self, int16_t id, CodecInfoRecord* info);

}  // namespace ferrolink
