// The compressor's picture of the colour caches that a reader fills from the frame's inline sets.
#pragma once

#include <optional>

#include "codecs/graphics/format.h"

namespace ferrolink::graphics {

inline constexpr int kMaxSetColors = 8;

// Distinct colours. The bytes beyond the count are spare: they are written, but no pixel refers to them.
struct ColorList {
  int count;
  std::array<uint8_t, kMaxSetColors> colors;
};

// An entry whose inline set is still in the output buffer can take further colours in its spare bytes. Each
// field is an array over the entries, for the search looks at sixteen of them at once.
template <int kColors>
struct EncoderCache {
  uint8_t colors[kColors][kCacheEntries];
  uint8_t counts[kCacheEntries];
  uint8_t capacities[kCacheEntries];  // `kColors`, or 0 once the inline set has been handed on.
  uint32_t offsets[kCacheEntries];    // Of the inline set in the output buffer.
  int inserted;                       // Since the frame began.
};

struct EncoderCaches {
  EncoderCache<2> pairs;
  EncoderCache<4> quads;
  EncoderCache<8> octets;
};

// Answers the first entry that has or can take all the colours, and makes `set` that entry's. Otherwise
// inserts the set, which the caller then writes at `offset` in the buffer.
std::optional<uint8_t> SMCFindPair(EncoderCaches& caches, ColorList& set, uint8_t* buffer, uint32_t offset);
std::optional<uint8_t> SMCFindQuad(EncoderCaches& caches, ColorList& set, uint8_t* buffer, uint32_t offset);
std::optional<uint8_t> SMCFindOctet(EncoderCaches& caches, ColorList& set, uint8_t* buffer, uint32_t offset);

void SMCResetCacheCounts(EncoderCaches& caches);

// Gives the inline sets in the buffer the colours that their entries have taken since. Until then the ops in
// the buffer are not fit to be read.
void RewriteInlineSets(const EncoderCaches& caches, uint8_t* buffer);

// For when the buffer has been handed on: the entries can still be found, but take no more colours.
void SMCForgetCacheOutput(EncoderCaches& caches);

}  // namespace ferrolink::graphics
