// The storage of an Animation instance. The compressor and the decompressor have the same.
#pragma once

#include "codecs/animation/line_routines.h"
#include "codecs/animation/mask_runs.h"
#include "codecs/animation/tolerance.h"
#include "frame/held_colors.h"
#include "frame/records/service_types.h"

namespace ferrolink::animation {

// One for each of the two components, as its component-wide value. The host may purge either block.
struct RLESharedGlobals {
  RLESquaresTable** squares;
  Handle codec_info;
};

// How far the line data of a frame have been read.
struct LinePosition {
  size_t bytes_left;
  int first_line;
  int next_line;
  int end_line;  // As the frame says it, which may be below the picture.
};

struct DecompressorState {
  // Each of these stays until a condition flag says that it has changed.
  LineShape shape;
  int height;
  Rect16 destination_rect;
  DrawOptions options;
  LineRoutineChoice routine;

  bool partial;  // Some frame since the description was new has been drawn in bands or pieces.
  int unit_code;
  LinePosition position;  // Between the bands of a frame.

  PixelFormatList wanted_formats;
  HeldColors colors;
  RLEMaskRunList mask_runs;
  bool mask_runs_locked;
};

// Carries a frame from its first band to its last.
struct CompressorState {
  LineShape shape;
  int height;
  RLESquaresTable** squares;

  const uint8_t* line;
  ptrdiff_t row_bytes;
  uint8_t* previous_line;  // Null for a key frame.
  ptrdiff_t previous_row_bytes;
  bool write_back;
  int spatial_tolerance;
  int temporal_tolerance;

  bool partial;  // The frame is coded in bands or through procedures, so it has every line and no header.
  int lines_left;
  int64_t coded_units;
  size_t map_length;
  size_t chunk_length;
};

struct RLEGlobals {
  ComponentInstance self;
  ComponentInstance delegate;
  FourCharTag own_type;
  DecompressorState decompressor;
  CompressorState compressor;
};

}  // namespace ferrolink::animation
