// Draws one path: strokes it when it is framed, builds its edges and scan-converts them.
#pragma once

#include "frame/byte_reader.h"
#include "frame/records/curves.h"

namespace ferrolink::curve {

// `stops` stand for the record's, which have no count; none means no gradient. A path that outgrows the
// workspace makes it grow, so this may allocate.
ResultCode CurveRenderPathRecord(const CurveRenderRecord& record, ByteSpan stops);

// The calls with which another component draws paths of its own.
ResultCode CurvePrepareWorkspace(void*, void** workspace, const uint8_t* path, int32_t fill_rule);
ResultCode CurveReleaseWorkspace(void*, void* workspace);
ResultCode CurveRenderPath(void*, CurveRenderRecord* record);

}  // namespace ferrolink::curve
