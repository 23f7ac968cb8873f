// Runs a frame's stream: once ahead of time, for what needs the host's current device, and once to draw.
#pragma once

#include "codecs/curve/globals.h"

namespace ferrolink::curve {

// Checks the whole stream, fills the slot's colours for the current device and sizes its workspace.
ResultCode CurveBuildColorTable(ByteSpan stream, int pixel_size, FrameSlot& slot);

// Probing draws every path in the frame's black, with hard edges.
enum class Purpose : bool { kDraw, kProbe };

// The inverse table, if there is one, is locked.
ResultCode CurveInterpretStream(const CurveFrameRecord& frame, Purpose purpose,
                                const ColorLookupRecord* inverse_table);

// A colour as the current device's pixel, repeated to fill 32 bits.
uint32_t DevicePixel(ColorARGB16 color, int pixel_size);

}  // namespace ferrolink::curve
