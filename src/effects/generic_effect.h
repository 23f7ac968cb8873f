// The generic effect's records. It turns the band calls of the base decompressor into the effect calls of
// its target: each frame's sources are matched to the sequence's and handed over in an `EffectFrameParams`.
#pragma once

#include "frame/host_services.h"

namespace ferrolink::effects {

// Frames prepared and not yet finished each hold a list of sources; this many can be open at once.
inline constexpr int kSourceSlots = 30;
// Effects inside effects are listed down to this depth; deeper descriptions are refused.
inline constexpr int kMaxEffectNesting = 8;

struct GenericEffectSlot {
  EffectSourceRecord* records;  // One block, first record the top level's.
  int32_t use_count;
  uint32_t seed;  // The sources' seed that the list was built for.
};

struct GenericEffectGlobals {
  ComponentInstance self;
  ComponentInstance target;
  ComponentInstance delegate;  // The base decompressor.
  GenericEffectSlot* current;
  GenericEffectSlot slots[kSourceSlots];
  TimeBase time_base;
  uint32_t noted_seed;
  SourceDataEntry* noted_sources;
  int32_t frame_counter;  // Grows with every change of frame number.
  int32_t last_frame_number;
};

struct GenericEffectFrame {
  int32_t current_time;  // For choosing the samples of timed sources.
  EffectFrameParams params;
  GenericEffectSlot* slot;
};

// Builds the slot's list from the description and the sequence's sources. The description has passed
// `HoldsAtomContainer`.
ResultCode GenericEffectLoadSources(GenericEffectSlot& slot, const uint8_t* description,
                                    SourceDataEntry* sources);
void GenericEffectFreeSources(GenericEffectSlot& slot);

// Makes the sample of a timed source for the time current. False when the queue has no sample with data;
// `is_new` tells whether the entry changed.
bool GenericEffectFindSourceSample(SourceDataEntry& entry, EffectSourceRecord& record, int32_t time,
                                   bool& is_new);

}  // namespace ferrolink::effects
