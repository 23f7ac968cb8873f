// Adding, finding and reading a media's samples.
#include <algorithm>

#include "host/memory/memory.h"
#include "host/movies/records.h"

namespace ferrolink::host {
namespace {

ResultCode Append(Media media, std::span<const SampleRefRecord64> references,
                  std::span<const uint8_t> description) {
  if (const ResultCode error = media->samples.Append(references, description)) return error;
  media->track->movie->changed = true;
  return ResultOK;
}

// The sample at which a search ends if any sample will do; 0 when there is none.
int32_t NearestSample(const SampleTable& samples, TimeValue time, bool forward, bool time_itself) {
  // The last time at which a sample starts that lies behind, seen forwards.
  const int64_t boundary = int64_t{time} - (forward == time_itself ? 1 : 0);
  int32_t behind = 0;
  if (boundary >= samples.Duration()) {
    behind = samples.SampleCount();
  } else if (boundary >= 0) {
    behind = samples.NumberAt(static_cast<TimeValue>(boundary));
  }
  if (!forward) return behind;
  return behind < samples.SampleCount() ? behind + 1 : 0;
}

// The samples from that number to the end of their run; sound cannot be cut, so it comes whole.
SampleRun RestOfRun(const SampleTable& samples, int32_t number, int32_t max_count) {
  const SampleRun& run = samples.Runs()[samples.RunIndexOf(number)];
  return samples.IsSound() ? run : run.Part(number, max_count);
}

// Whether the run's data are all there, which is asked before any memory is set aside for them.
ResultCode CheckData(Media media, const SampleRun& run) {
  if (media->held_data) {
    return run.offset + run.bytes <= media->held_data->size() ? ResultOK : ErrEndOfFile;
  }
  if (media->location_error) return media->location_error;
  if (!media->source.IsOpen()) {
    if (const ResultCode error = media->source.Open(media->location)) return error;
  }
  return media->source.CheckRange(run.offset, run.bytes);
}

ResultCode CopyData(Media media, const SampleRun& run, uint8_t* destination) {
  if (!media->held_data) return media->source.Read(run.offset, {destination, run.bytes});
  std::copy_n(media->held_data->data() + run.offset, run.bytes, destination);
  return ResultOK;
}

ResultCode ReadIntoBlock(Media media, const SampleRun& run, Handle block) {
  if (const ResultCode error = CheckData(media, run)) return error;
  ReallocateMovableBlock(block, run.bytes);
  if (const ResultCode error = LastMemoryError()) return error;
  return CopyData(media, run, *block);
}

// Finds the samples at a time, and gives what the two reading services both give of them.
ResultCode DescribeSamplesAt(Media media, TimeValue time, int32_t max_count, SampleRun& run,
                             TimeValue* sample_time, Handle description, int32_t* description_index) {
  const int32_t number = media->samples.NumberAt(time);
  if (number == 0) return ErrTimeOutOfRange;
  run = RestOfRun(media->samples, number, max_count);
  StoreIfWanted(sample_time, run.start);
  StoreIfWanted(description_index, run.description);
  return description ? FillBlock(description, media->samples.Description(run.description)) : ResultOK;
}

SampleRefRecord64 ReferenceTo(const SampleRun& run, bool is_sound) {
  const auto count = static_cast<uint32_t>(run.count);
  return {static_cast<Wide64>(run.offset), is_sound ? run.bytes : run.bytes / count,
          static_cast<uint32_t>(run.sample_duration), count, run.flags};
}

}  // namespace

// ---- Adding

ResultCode AddMediaSampleReferenceList64(Media media, AnyHandle description, int32_t count,
                                         const SampleRefRecord64* entries, TimeValue* sample_time) {
  if (!Given(media, count == 0 || (count > 0 && entries))) return ErrBadParameter;
  if (!BeginAllocation()) return ReportMovieStatus(ErrOutOfMemory);
  StoreIfWanted(sample_time, media->samples.Duration());
  return ReportMovieStatus(Append(media, {entries, static_cast<size_t>(count)}, BytesOf(description)));
}

ResultCode AddMediaSampleReferenceList(Media media, AnyHandle description, int32_t count,
                                       const SampleRefRecord* entries, TimeValue* sample_time) {
  if (!Given(count == 0 || (count > 0 && entries))) return ErrBadParameter;
  std::vector<SampleRefRecord64> wide;
  wide.reserve(count);
  for (const SampleRefRecord& entry : std::span(entries, count)) {
    wide.push_back(
        {entry.data_offset, entry.sample_size, entry.sample_duration, entry.sample_count, entry.flags});
  }
  return AddMediaSampleReferenceList64(media, description, count, wide.data(), sample_time);
}

ResultCode AppendMediaSampleReference(Media media, uint32_t offset, uint32_t size, TimeValue sample_duration,
                                      AnyHandle description, int32_t sample_count, uint16_t flags,
                                      TimeValue* sample_time) {
  if (!Given(sample_duration >= 0, sample_count >= 0)) return ErrBadParameter;
  const SampleRefRecord64 entry = {offset, size, static_cast<uint32_t>(sample_duration),
                                   static_cast<uint32_t>(sample_count), flags};
  return AddMediaSampleReferenceList64(media, description, 1, &entry, sample_time);
}

ResultCode AddHeldSample(Media media, std::span<const uint8_t> data, TimeValue duration,
                         std::span<const uint8_t> description, uint16_t flags) {
  if (!media->held_data || duration < 0) return ErrBadParameter;
  std::vector<uint8_t>& held = *media->held_data;
  const SampleRefRecord64 entry = {static_cast<Wide64>(held.size()), static_cast<uint32_t>(data.size()),
                                   static_cast<uint32_t>(duration), 1, flags};
  if (const ResultCode error = Append(media, {&entry, 1}, description)) return error;
  held.insert(held.end(), data.begin(), data.end());
  return ResultOK;
}

// ---- Finding

const SampleTable& MediaSamples(Media media) { return media->samples; }
TimeValue MediaDuration(Media media) { return Given(media) ? media->samples.Duration() : 0; }
int32_t MediaSampleCount(Media media) { return Given(media) ? media->samples.SampleCount() : 0; }

void MediaSampleDescription(Media media, int32_t index, AnyHandle description) {
  if (!Given(media && !media->samples.Description(index).empty(), Handle{description})) return;
  ReportMovieStatus(FillBlock(description, media->samples.Description(index)));
}

void MediaSampleAtTime(Media media, TimeValue time, int32_t* sample_number, TimeValue* sample_time,
                       TimeValue* sample_duration) {
  const int32_t number = Given(media) ? media->samples.NumberAt(time) : 0;
  if (media && number == 0) ReportMovieStatus(ErrTimeOutOfRange);
  const SampleRun sample = number ? media->samples.Sample(number) : SampleRun{.start = kNoTime};
  StoreIfWanted(sample_number, number);
  StoreIfWanted(sample_time, sample.start);
  StoreIfWanted(sample_duration, sample.sample_duration);
}

void NextNotableTime(Media media, uint16_t flags, TimeValue time, Fixed16 rate, TimeValue* found_time,
                     TimeValue* found_duration) {
  const bool forward = rate >= 0;
  int32_t number =
      Given(media) ? NearestSample(media->samples, time, forward, flags & kNotableTimeItself) : 0;
  if (number && flags & kNotableSyncSample) {
    number =
        forward ? media->samples.SyncSampleAtOrAfter(number) : media->samples.SyncSampleAtOrBefore(number);
  }
  const SampleRun sample = number ? media->samples.Sample(number) : SampleRun{.start = kNoTime};
  StoreIfWanted(found_time, sample.start);
  StoreIfWanted(found_duration, sample.sample_duration);
}

// ---- Reading

ResultCode ReadSampleData(Media media, const SampleRun& run, std::vector<uint8_t>& data) try {
  if (const ResultCode error = CheckData(media, run)) return error;
  if (run.bytes > data.max_size()) return ErrOutOfMemory;
  data.resize(run.bytes);
  return CopyData(media, run, data.data());
} catch (const std::bad_alloc&) {
  return ErrOutOfMemory;
}

ResultCode ReadMediaSample(Media media, Handle data, int32_t max_size, int32_t* size, TimeValue time,
                           TimeValue* sample_time, TimeValue* sample_duration, AnyHandle description,
                           int32_t* description_index, int32_t max_samples, int32_t* sample_count,
                           uint16_t* flags) {
  if (!Given(media, max_size >= 0, max_samples >= 0)) return ErrBadParameter;
  SampleRun run = {};
  if (const ResultCode error = DescribeSamplesAt(media, time, std::max(max_samples, 1), run, sample_time,
                                                 description, description_index)) {
    return ReportMovieStatus(error);
  }
  const uint32_t limit = max_size ? max_size : INT32_MAX;
  if (run.bytes > limit) {
    const auto fitting = static_cast<int32_t>(media->samples.IsSound() ? 0 : limit / (run.bytes / run.count));
    if (fitting == 0) return ReportMovieStatus(ErrDataOutOfRange);
    run = run.Part(run.first_number, fitting);
  }
  StoreIfWanted(size, static_cast<int32_t>(run.bytes));
  StoreIfWanted(sample_duration, run.sample_duration);
  StoreIfWanted(sample_count, run.count);
  StoreIfWanted(flags, run.flags);
  return ReportMovieStatus(data ? ReadIntoBlock(media, run, data) : ResultOK);
}

// The list ends where the description changes.
ResultCode ReadMediaSampleReferenceList(Media media, TimeValue time, TimeValue* sample_time,
                                        AnyHandle description, int32_t* description_index,
                                        int32_t max_entries, int32_t* entry_count,
                                        SampleRefRecord64* entries) {
  StoreIfWanted(entry_count, 0);
  if (!Given(media, max_entries > 0, entries)) return ErrBadParameter;
  SampleRun first = {};
  if (const ResultCode error =
          DescribeSamplesAt(media, time, INT32_MAX, first, sample_time, description, description_index)) {
    return ReportMovieStatus(error);
  }
  const SampleTable& samples = media->samples;
  int32_t count = 0;
  entries[count++] = ReferenceTo(first, samples.IsSound());
  for (size_t index = samples.RunIndexOf(first.first_number) + 1; index < samples.Runs().size(); ++index) {
    const SampleRun& run = samples.Runs()[index];
    if (count == max_entries || run.description != first.description) break;
    entries[count++] = ReferenceTo(run, samples.IsSound());
  }
  StoreIfWanted(entry_count, count);
  return ResultOK;
}

}  // namespace ferrolink::host
