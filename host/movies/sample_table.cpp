#include "host/movies/sample_table.h"

#include <algorithm>

namespace ferrolink::host {

static_assert(sizeof(SampleRun) + sizeof(uint32_t) <= 48,
              "What a sample costs, with room for the deques' own");

SampleRun SampleRun::Part(int32_t number, int32_t wanted) const {
  const int32_t skipped = number - first_number;
  const auto bytes_before = [&](int32_t samples) { return uint64_t{bytes} * samples / count; };
  SampleRun part = *this;
  part.count = std::min(wanted, count - skipped);
  part.first_number = number;
  part.start += skipped * sample_duration;
  part.offset += bytes_before(skipped);
  part.bytes = static_cast<uint32_t>(bytes_before(skipped + part.count) - bytes_before(skipped));
  return part;
}

uint64_t SampleTable::BytesOfRun(const SampleRefRecord64& reference) const {
  return uint64_t{reference.sample_size} * (is_sound_ ? 1 : reference.sample_count);
}

ResultCode SampleTable::CheckRoom(std::span<const SampleRefRecord64> references) const {
  uint64_t duration = duration_;
  uint64_t count = sample_count_;
  for (const SampleRefRecord64& reference : references) {
    if (reference.data_offset < 0 || BytesOfRun(reference) > UINT32_MAX) return ErrDataOutOfRange;
    duration += uint64_t{reference.sample_duration} * reference.sample_count;
    count += reference.sample_count;
    // Even the number after the last sample's must fit.
    if (duration > INT32_MAX || count >= INT32_MAX) return ErrTimeOutOfRange;
  }
  return ResultOK;
}

int32_t SampleTable::ShareDescription(std::span<const uint8_t> description) {
  if (!runs_.empty() && std::ranges::equal(description, Description(runs_.back().description))) {
    return runs_.back().description;
  }
  // Room first, so that running out of memory cannot leave an index without its description.
  if (descriptions_.size() == descriptions_.capacity()) descriptions_.reserve(2 * descriptions_.size() + 1);
  const auto [entry, is_new] =
      description_indexes_.try_emplace({description.begin(), description.end()}, DescriptionCount() + 1);
  if (is_new) descriptions_.emplace_back(entry->first);
  return entry->second;
}

ResultCode SampleTable::Append(std::span<const SampleRefRecord64> references,
                               std::span<const uint8_t> description) try {
  if (description.empty()) return ErrBadParameter;
  if (const ResultCode error = CheckRoom(references)) return error;
  int32_t description_index = 0;
  for (const SampleRefRecord64& reference : references) {
    if (reference.sample_count == 0) continue;
    if (description_index == 0) description_index = ShareDescription(description);
    const SampleRun& run = runs_.emplace_back(SampleRun{
        .offset = static_cast<uint64_t>(reference.data_offset),
        .bytes = static_cast<uint32_t>(BytesOfRun(reference)),
        .count = static_cast<int32_t>(reference.sample_count),
        .first_number = sample_count_ + 1,
        .description = description_index,
        .start = duration_,
        .sample_duration = static_cast<TimeValue>(reference.sample_duration),
        .flags = reference.flags,
    });
    sample_count_ += run.count;
    duration_ += run.count * run.sample_duration;
    if (run.IsSync()) sync_runs_.push_back(static_cast<uint32_t>(runs_.size() - 1));
  }
  return ResultOK;
} catch (const std::bad_alloc&) {
  return ErrOutOfMemory;
}

int32_t SampleTable::SyncSampleCount() const {
  int32_t count = 0;
  for (const uint32_t index : sync_runs_) count += runs_[index].count;
  return count;
}

std::span<const uint8_t> SampleTable::Description(int32_t index) const {
  return index >= 1 && index <= DescriptionCount() ? descriptions_[index - 1] : std::span<const uint8_t>();
}

int32_t SampleTable::NumberAt(TimeValue time) const {
  if (time < 0 || time >= duration_) return 0;
  // Of runs that start together, only the last takes any time.
  const SampleRun& run = *std::prev(std::ranges::upper_bound(runs_, time, {}, &SampleRun::start));
  return run.first_number + (time - run.start) / run.sample_duration;
}

size_t SampleTable::RunIndexOf(int32_t number) const {
  return std::ranges::upper_bound(runs_, number, {}, &SampleRun::first_number) - runs_.begin() - 1;
}

int32_t SampleTable::SyncSampleAtOrBefore(int32_t number) const {
  const auto after = std::ranges::upper_bound(sync_runs_, RunIndexOf(number));
  if (after == sync_runs_.begin()) return 0;
  const SampleRun& run = runs_[*std::prev(after)];
  return std::min(number, run.first_number + run.count - 1);
}

int32_t SampleTable::SyncSampleAtOrAfter(int32_t number) const {
  const auto found = std::ranges::lower_bound(sync_runs_, RunIndexOf(number));
  return found == sync_runs_.end() ? 0 : std::max(number, runs_[*found].first_number);
}

}  // namespace ferrolink::host
