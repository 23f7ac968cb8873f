// The calls that build and measure paths and streams. They need nothing of the instance.
#pragma once

#include "frame/records/curves.h"
#include "frame/records/result_codes.h"

namespace ferrolink::curve {

// path_editing.cpp. Contours and points count from 0.
ResultCode CurveMakeEmptyPath(void*, Handle* path);
ResultCode CurveContourPointCount(void*, const uint8_t* path, uint32_t contour, int32_t* count);
ResultCode CurveReadPathPoint(void*, const uint8_t* path, uint32_t contour, uint32_t index, FixedXY* point,
                              bool* on_curve);
ResultCode CurveWritePathPoint(void*, uint8_t* path, uint32_t contour, uint32_t index, const FixedXY* point,
                               bool on_curve);
ResultCode CurveInsertPathPoint(void*, const FixedXY* point, Handle path, uint32_t contour, uint32_t index,
                                bool on_curve);

// stream_editing.cpp. Atoms are neither padded nor expected to be.
ResultCode CurveMakeStream(void*, Handle* stream);
ResultCode CurveAppendAtom(void*, FourCharTag type, uint32_t size, const void* data, Handle stream);
ResultCode CurveAppendPathAtom(void*, Handle path, Handle stream);
ResultCode CurveAppendEndAtom(void*, Handle stream);
ResultCode CurveFindAtom(void*, Handle stream, FourCharTag type, int32_t* size, uint8_t** data);

// path_measurement.cpp. Every contour is closed. Where one is chosen, those that have points count from 1,
// and 0 is all in turn. What lies beyond the path leaves the outputs as they were.
ResultCode CurveContourLength(void*, const uint8_t* path, uint32_t contour, Wide64* length);
ResultCode CurvePointAtLength(void*, const uint8_t* path, uint32_t contour, Fixed16 length, FixedXY* point,
                              FixedXY* tangent);
ResultCode CurveFindClosestPoint(void*, const uint8_t* path, const FixedXY* point, int32_t* contour,
                                 int32_t* index, Fixed16* distance);
ResultCode CurveLengthAtClosestPoint(void*, const uint8_t* path, Fixed16 start, Fixed16 end,
                                     const FixedXY* point, Fixed16* length);
ResultCode CurveCrossingCoordinate(void*, const uint8_t* path, Fixed16 value, bool value_is_x,
                                   Fixed16* crossing);

}  // namespace ferrolink::curve
