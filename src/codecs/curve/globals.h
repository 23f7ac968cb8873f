// The storage of a Curve instance, and of each frame that it has in flight.
#pragma once

#include "codecs/curve/workspace.h"
#include "frame/byte_reader.h"
#include "frame/held_colors.h"
#include "frame/records/service_types.h"

namespace ferrolink::curve {

inline constexpr size_t kFramesInFlight = 31;

struct CurveFrameRecord;

// What one frame needs to itself. The host reuses its frame records, and each keeps the slot that it got.
struct FrameSlot {
  const CurveFrameRecord* owner;
  CurveWorkspace* workspace;
  uint32_t** colors;  // The pixel of each colour atom, in the stream's order. Locked.
  Handle spool;       // The frame's data, when they came in pieces. Locked.
};

// Coordinates count from the pixel at `base`.
struct CurveFrameRecord {
  ByteSpan stream;
  FrameSlot* slot;
  bool has_clip;
  FixedBox clip;
  Matrix3x3 matrix;
  uint8_t* base;
  int32_t row_bytes;
  int16_t pixel_size;
  PixelFormat pixel_format;
  Rect16 destination_rect;
  PaletteHandle device_colors;  // The host keeps it in place.
  uint32_t black;
};

struct CurveGlobals {
  ComponentInstance self;
  ComponentInstance target;
  ComponentInstance delegate;
  HeldColors colors;  // Only the inverse table, for indexed destinations. All frames share it.
  PixelFormatList wanted_formats;
  FrameSlot slots[kFramesInFlight];
};

}  // namespace ferrolink::curve
