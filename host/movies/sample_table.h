// Where a media's samples lie, when they play, and how they are described.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "host/services.h"

namespace ferrolink::host {

// Samples of one duration and description that lie one after another, as they were added.
struct SampleRun {
  uint64_t offset;
  uint32_t bytes;  // Of the whole run.
  int32_t count;
  int32_t first_number;  // Samples and descriptions count from 1.
  int32_t description;
  TimeValue start;
  TimeValue sample_duration;
  uint16_t flags;

  bool IsSync() const { return !(flags & kSampleNotSync); }

  // `wanted` of the samples from sample `number` on. Of packed sound only the times and numbers hold.
  SampleRun Part(int32_t number, int32_t wanted) const;
};

class SampleTable {
 public:
  // In a table of sound, the size in a reference is that of its whole run.
  explicit SampleTable(bool is_sound) : is_sound_(is_sound) {}

  // References that would overflow a time, a count or a size are refused, and the others with them.
  ResultCode Append(std::span<const SampleRefRecord64> references, std::span<const uint8_t> description);

  bool IsSound() const { return is_sound_; }
  TimeValue Duration() const { return duration_; }
  int32_t SampleCount() const { return sample_count_; }
  int32_t SyncSampleCount() const;
  const std::deque<SampleRun>& Runs() const { return runs_; }

  int32_t DescriptionCount() const { return static_cast<int32_t>(descriptions_.size()); }
  // Empty when there is none of that index.
  std::span<const uint8_t> Description(int32_t index) const;

  // 0 outside the media.
  int32_t NumberAt(TimeValue time) const;

  // These take the number of a sample that is there.
  size_t RunIndexOf(int32_t number) const;
  SampleRun Sample(int32_t number) const { return runs_[RunIndexOf(number)].Part(number, 1); }
  // Both answer 0 when there is none.
  int32_t SyncSampleAtOrBefore(int32_t number) const;
  int32_t SyncSampleAtOrAfter(int32_t number) const;

 private:
  // A vector's own comparison draws a false warning from GCC 12 with 32-bit sizes.
  struct BySizeThenBytes {
    bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
      return a.size() != b.size() ? a.size() < b.size() : std::memcmp(a.data(), b.data(), a.size()) < 0;
    }
  };

  uint64_t BytesOfRun(const SampleRefRecord64& reference) const;
  ResultCode CheckRoom(std::span<const SampleRefRecord64> references) const;
  int32_t ShareDescription(std::span<const uint8_t> description);

  bool is_sound_;
  TimeValue duration_ = 0;
  int32_t sample_count_ = 0;
  std::deque<SampleRun> runs_;  // Unlike a vector, a deque never holds twice what it needs.
  std::deque<uint32_t> sync_runs_;
  std::map<std::vector<uint8_t>, int32_t, BySizeThenBytes> description_indexes_;
  std::vector<std::span<const uint8_t>> descriptions_;  // The keys of that map.
};

}  // namespace ferrolink::host
