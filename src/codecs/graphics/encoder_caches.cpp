/*
 * Looks up a set of 2, 4 or 8 colours among those already sent, and either names an entry or
 * inserts the set in the next one, as the decoder will. A search offers the set to sixteen entries
 * at a time; an entry may take the missing colours, which leaves its inline bytes in the output
 * buffer out of date. `RewriteInlineSets` puts that right, and must run before
 * `SMCForgetCacheOutput` cuts the entries off from the buffer and before the counts are reset.
 */
#include "codecs/graphics/encoder_caches.h"

#include <algorithm>

#include "frame/pixel_rows.h"

namespace ferrolink::graphics {
namespace {

// One byte of each of sixteen entries. A comparison makes a lane -1 where it holds, else 0.
using Lanes = int8_t __attribute__((vector_size(kVectorBytes)));
constexpr int kLanes = sizeof(Lanes);
constexpr Lanes kLaneNumbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

Lanes Every(int value) { return Lanes{} + static_cast<int8_t>(value); }

// `kLanes` when no lane holds.
int FirstLane(Lanes condition) {
  // The cast to 16 bits matters: with no lane set, `countr_zero` then answers 16, which is
  // `kLanes`.
  return std::countr_zero(static_cast<uint16_t>(_mm_movemask_epi8(std::bit_cast<__m128i>(condition))));
}

// Fewer colours than this would have gone into the next smaller kind of set.
template <int kColors>
constexpr int kFewestColors = kColors / 2 + 1;

template <int kColors>
int EntriesInUse(const EncoderCache<kColors>& cache) {
  return std::min(cache.inserted, kCacheEntries);
}

// Offers the set to the sixteen entries from `first`, and answers which of them takes it, or `kLanes`. An
// entry puts the colours that it lacks into its spare bytes; should it then be too small, they stay
// uncounted.
template <int kColors>
int Offer(EncoderCache<kColors>& cache, int first, const ColorList& set) {
  constexpr int kFirstSpare = kFewestColors<kColors>;
  const auto counts = LoadNative<Lanes>(cache.counts + first);
  const auto capacities = LoadNative<Lanes>(cache.capacities + first);
  Lanes slots[kColors];
  for (int slot = 0; slot < kColors; ++slot) slots[slot] = LoadNative<Lanes>(cache.colors[slot] + first);

  Lanes needed = counts;
  for (int i = 0; i < set.count; ++i) {
    const Lanes color = Every(set.colors[i]);
    Lanes held = {};
    for (int slot = 0; slot < kFirstSpare; ++slot) held |= slots[slot] == color;
    for (int slot = kFirstSpare; slot < kColors; ++slot)
      held |= (slots[slot] == color) & (counts > Every(slot));
    for (int slot = kFirstSpare; slot < kColors; ++slot) {
      // A lacking colour goes to the slot numbered `needed`. An eight-colour entry with 5 colours
      // that lacks 2 fills slots 5 and 6 and needs 7; one with 7 fills slot 7, drops the second
      // and needs 9, which is too many.
      slots[slot] = (~held & (needed == Every(slot))) ? color : slots[slot];
    }
    needed -= ~held;
  }

  const Lanes in_use = kLaneNumbers < Every(std::min(EntriesInUse(cache) - first, kLanes));
  // A capacity of 0 fails the last test, so an entry that has been handed on is taken only when it
  // lacks nothing.
  const int taker = FirstLane(in_use & ((needed == counts) | (needed <= capacities)));
  // Entries behind the taker stay as they were, as if the set had been offered to one after the
  // other. Those with no capacity must keep their bytes, for their inline sets can no longer be
  // changed.
  const Lanes changed = (kLaneNumbers <= Every(taker)) & (capacities > Lanes{});
  for (int slot = kFirstSpare; slot < kColors; ++slot) {
    uint8_t* spare = cache.colors[slot] + first;
    StoreNative(spare, changed ? slots[slot] : LoadNative<Lanes>(spare));
  }
  if (taker < kLanes) cache.counts[first + taker] = needed[taker];
  return taker;
}

template <int kColors>
void RewriteInlineSet(const EncoderCache<kColors>& cache, int entry, uint8_t* buffer) {
  if (cache.capacities[entry] == 0) return;
  for (int slot = kFewestColors<kColors>; slot < kColors; ++slot) {
    buffer[cache.offsets[entry] + slot] = cache.colors[slot][entry];
  }
}

template <int kColors>
void Insert(EncoderCache<kColors>& cache, const ColorList& set, uint8_t* buffer, uint32_t offset) {
  const int entry = cache.inserted % kCacheEntries;
  // From the 257th insertion on, this drops an older entry, whose later colours have to reach the
  // buffer before they are overwritten here.
  if (cache.inserted++ >= kCacheEntries) RewriteInlineSet(cache, entry, buffer);
  for (int slot = 0; slot < kColors; ++slot) cache.colors[slot][entry] = set.colors[slot];
  cache.counts[entry] = set.count;
  cache.capacities[entry] = kColors;
  cache.offsets[entry] = offset;
}

template <int kColors>
std::optional<uint8_t> Find(EncoderCache<kColors>& cache, ColorList& set, uint8_t* buffer, uint32_t offset) {
  for (int first = 0; first < EntriesInUse(cache); first += kLanes) {
    const int taker = Offer(cache, first, set);
    if (taker == kLanes) continue;
    const int entry = first + taker;
    set.count = cache.counts[entry];
    // Colour numbers are slots of the entry, so the caller has to number pixels by the set as it
    // is now: {7, 9, 4} may come back as {4, 7, 9, 12}.
    for (int slot = 0; slot < kColors; ++slot) set.colors[slot] = cache.colors[slot][entry];
    return entry;
  }
  Insert(cache, set, buffer, offset);
  return std::nullopt;
}

template <int kColors>
void SMCClearEntryLinks(EncoderCache<kColors>& cache) {
  std::fill_n(cache.capacities, EntriesInUse(cache), 0);
}

}  // namespace

std::optional<uint8_t> SMCFindPair(EncoderCaches& caches, ColorList& set, uint8_t* buffer, uint32_t offset) {
  return Find(caches.pairs, set, buffer, offset);
}

std::optional<uint8_t> SMCFindQuad(EncoderCaches& caches, ColorList& set, uint8_t* buffer, uint32_t offset) {
  return Find(caches.quads, set, buffer, offset);
}

std::optional<uint8_t> SMCFindOctet(EncoderCaches& caches, ColorList& set, uint8_t* buffer, uint32_t offset) {
  return Find(caches.octets, set, buffer, offset);
}

void SMCResetCacheCounts(EncoderCaches& caches) {
  // The entries keep their contents but are out of use, since searches and rewrites go by
  // `inserted`.
  caches.pairs.inserted = caches.quads.inserted = caches.octets.inserted = 0;
}

// A pair has no spare bytes, here and below.
void RewriteInlineSets(const EncoderCaches& caches, uint8_t* buffer) {
  for (int entry = 0; entry < EntriesInUse(caches.quads); ++entry)
    RewriteInlineSet(caches.quads, entry, buffer);
  for (int entry = 0; entry < EntriesInUse(caches.octets); ++entry)
    RewriteInlineSet(caches.octets, entry, buffer);
}

void SMCForgetCacheOutput(EncoderCaches& caches) {
  SMCClearEntryLinks(caches.quads);
  SMCClearEntryLinks(caches.octets);
}

}  // namespace ferrolink::graphics
