// The routines that turn block data into destination pixels.
#pragma once

#include "codecs/graphics/format.h"
#include "frame/byte_reader.h"
#include "frame/records/graphics.h"

namespace ferrolink::graphics {

// The colours are as the destination's routines want them, so that a cached set costs no lookups.
template <int kColors>
struct DecoderCache {
  uint32_t sets[kCacheEntries][kColors];
  uint8_t position;  // Where the next inline set goes.
};

// Zero-filled at first: an entry that no op has filled draws pixels of 0.
struct DecoderCaches {
  DecoderCache<2> pairs;
  DecoderCache<4> quads;
  DecoderCache<8> octets;
};

inline void SMCResetCacheCounts(DecoderCaches& caches) {
  caches.pairs.position = caches.quads.position = caches.octets.position = 0;
}

// What one call of a routine decodes, and where to. Blocks are always drawn whole.
struct BlockRows {
  int blocks_per_row;
  int rows;
  uint8_t* destination;  // The first pixel of the first row.
  ptrdiff_t row_bytes;
  const uint8_t* lookup;  // The entries of a `ColorLookupRecord`.
  DecoderCaches* caches;
};

// Leaves the reader behind the last row that was sound. The ops in front of any damage have been drawn.
using SMCDecoderRoutine = ResultCode (*)(const BlockRows& view, ByteReader& data);

struct Decoder {
  SMCDecoderRoutine draw;   // Null when the family has no such member.
  SMCDecoderRoutine parse;  // Fills the caches as `draw` would, and draws nothing.
};

Decoder PickDecoder(PixelFormat format, bool translate, bool double_size);

}  // namespace ferrolink::graphics
