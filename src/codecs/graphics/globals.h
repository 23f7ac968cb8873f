// The storage of a Graphics instance. The compressor and the decompressor have the same.
#pragma once

#include "codecs/graphics/decoders.h"
#include "codecs/graphics/row_encoder.h"
#include "frame/held_colors.h"
#include "frame/records/service_types.h"

namespace ferrolink::graphics {

struct DecompressorState {
  PixelFormatList wanted_formats;
  HeldColors colors;
  bool translate;             // The indexes of an 8-bit destination are not the picture's.
  uint32_t unheeded_changes;  // Condition flags whose set-up has yet to succeed.

  DecoderCaches** caches;
  int cache_depth;  // The pixel size that their colours are for; 0 before the first.
  bool caches_locked;

  size_t bytes_left;  // Of the frame, after the band that was drawn last.
};

// Carries a frame from its first band to its last.
struct CompressorState {
  EncoderCaches** caches;
  FrameTally tally;
  uint32_t bytes_written;  // With the header; 0 while no frame is under way.
};

struct SMCGlobals {
  ComponentInstance self;
  ComponentInstance delegate;
  FourCharTag own_type;
  DecompressorState decompressor;
  CompressorState compressor;
};

}  // namespace ferrolink::graphics
