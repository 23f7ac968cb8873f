// The sources of an effect frame: `src ` atoms matched with the sequence's entries, and the samples of
// timed sources.
#include "effects/generic_effect.h"

namespace ferrolink::effects {
namespace {

struct SourceWalk {
  AtomContainer description;
  SourceDataEntry* sources;
  EffectSourceRecord* records;
  int32_t used;
  int32_t allotted;
};

// What a `src ` atom holds: a source's name, or `ErrAtomHasChildren` for a nested effect.
ResultCode ReadSourceName(AtomContainer description, AtomRef atom, FourCharTag& name) {
  uint8_t bytes[4] = {};
  const ResultCode result = CopyAtomBytes(description, atom, false, sizeof bytes, bytes, nullptr);
  name = LoadBig32(bytes);
  return result;
}

// The records that a level needs, nested levels included. Damage ends the count early.
ResultCode CountSources(AtomContainer description, AtomRef parent, int depth, int32_t& total) {
  const int16_t count = CountChildAtoms(description, parent, kEffectSourceAtom);
  total += count;
  for (int32_t id = 1; id <= count; ++id) {
    const AtomRef atom = LocateChildAtomById(description, parent, kEffectSourceAtom, id, nullptr);
    FourCharTag name = 0;
    if (ReadSourceName(description, atom, name) != ErrAtomHasChildren) continue;
    if (depth >= kMaxEffectNesting) return ErrCallsTooDeep;
    if (const ResultCode error = CountSources(description, atom, depth + 1, total)) return error;
  }
  return ResultOK;
}

SourceDataEntry* FindEntry(SourceDataEntry* sources, FourCharTag name) {
  for (SourceDataEntry* entry = sources; entry; entry = entry->next) {
    if (entry->type == name) return entry;
  }
  return nullptr;
}

// Fills the records of one level in ID order; the answer's first record heads the level's chain.
ResultCode FillSources(SourceWalk& walk, AtomRef parent, int depth, EffectSourceRecord*& first) {
  first = nullptr;
  EffectSourceRecord* previous = nullptr;
  const int16_t count = CountChildAtoms(walk.description, parent, kEffectSourceAtom);
  for (int32_t id = 1; id <= count; ++id) {
    if (walk.used == walk.allotted) return ErrUnknownEffectSource;
    EffectSourceRecord& record = walk.records[walk.used++];
    record.sample_start = -1;
    record.parent = parent;
    (previous ? previous->next : first) = &record;
    previous = &record;

    const AtomRef atom = LocateChildAtomById(walk.description, parent, kEffectSourceAtom, id, nullptr);
    FourCharTag name = 0;
    const ResultCode read = ReadSourceName(walk.description, atom, name);
    if (read == ErrAtomHasChildren) {
      if (depth >= kMaxEffectNesting) return ErrCallsTooDeep;
      const AtomRef what = LocateChildAtomById(walk.description, atom, kEffectTypeAtom, 1, nullptr);
      if (const ResultCode error = ReadSourceName(walk.description, what, record.effect_type)) return error;
      // Type 0 marks a source picture, so a nested effect of that type would be taken for one.
      if (!record.effect_type) return ErrBadParameter;
      if (const ResultCode error = FillSources(walk, atom, depth + 1, record.first_nested)) return error;
      continue;
    }
    if (read) return read;
    record.entry = FindEntry(walk.sources, name);
    if (!record.entry) return ErrUnknownEffectSource;
    if (!record.entry->description && !record.entry->sample_queue) return ErrDataOutOfRange;
  }
  return ResultOK;
}

// The first sample that holds the time, else the first when the time lies before it, else the last.
// Samples without data are passed over.
SourceSampleElement* SampleAt(const QueueHeader& queue, int32_t time) {
  SourceSampleElement* first = nullptr;
  SourceSampleElement* last = nullptr;
  for (auto* element = reinterpret_cast<SourceSampleElement*>(queue.head); element; element = element->next) {
    if (!element->data) continue;
    if (element->start_time <= time && int64_t{time} <= int64_t{element->start_time} + element->duration)
      return element;
    if (!first) first = element;
    last = element;
  }
  return first && time < first->start_time ? first : last;
}

}  // namespace

void GenericEffectFreeSources(GenericEffectSlot& slot) {
  if (!slot.records) return;
  for (EffectSourceRecord* record = slot.records; record; record = record->next) {
    FreeMovableBlock(std::exchange(record->wanted, nullptr));
  }
  FreeFixedBlock(std::exchange(slot.records, nullptr));
}

ResultCode GenericEffectLoadSources(GenericEffectSlot& slot, const uint8_t* description,
                                    SourceDataEntry* sources) {
  GenericEffectFreeSources(slot);
  SourceWalk walk = {.description = const_cast<uint8_t**>(&description), .sources = sources};
  if (const ResultCode error = CountSources(walk.description, kRootAtom, 0, walk.allotted)) return error;
  if (walk.allotted == 0) return ResultOK;  // An empty list.
  walk.records = static_cast<EffectSourceRecord*>(
      NewClearedFixedBlock(static_cast<size_t>(walk.allotted) * sizeof(EffectSourceRecord)));
  if (!walk.records) return LastMemoryError();
  slot.records = walk.records;
  EffectSourceRecord* first = nullptr;
  const ResultCode result = FillSources(walk, kRootAtom, 0, first);
  // The block is freed by its first record's address, which is the root level's first.
  return result;
}

bool GenericEffectFindSourceSample(SourceDataEntry& entry, EffectSourceRecord& record, int32_t time,
                                   bool& is_new) {
  is_new = false;
  SourceSampleElement* sample = entry.sample_queue ? SampleAt(*entry.sample_queue, time) : nullptr;
  if (!sample) return false;
  if (entry.data && sample->start_time == record.sample_start) return true;
  entry.data = entry.original_data = sample->data;
  entry.data_size = entry.original_data_size = sample->data_size;
  entry.description = entry.original_description = sample->description;
  entry.original_description_seed = sample->description_seed;
  ++entry.seed;
  record.sample_start = sample->start_time;
  record.sample_duration = sample->duration;
  record.sample_scale = sample->scale;
  is_new = true;
  return true;
}

}  // namespace ferrolink::effects
