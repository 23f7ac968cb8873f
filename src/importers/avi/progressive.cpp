#include "importers/avi/progressive.h"

#include <algorithm>

#include "frame/movie_import.h"
#include "importers/avi/headers.h"
#include "importers/avi/import.h"
#include "importers/avi/reader.h"
#include "importers/avi/samples.h"

namespace ferrolink::avi {
namespace {

constexpr uint32_t kTicksBetweenPasses = 12;
// While the file is arriving, a chunk is read only when the bytes that key-frame sniffing reads are there.
constexpr int64_t kArrivingMargin = 28;
constexpr int64_t kSecondsAhead =
    3;  // The placeholder asks for the bytes of a little later than it stands for.
constexpr int64_t kMaxPlaceholderSamples = 3600;
constexpr Fixed16 kNormalRate = 0x10000;
constexpr int32_t kTicksPerSecond = 60;

// Walks the chunks from the walk position up to `limit`. A list is walked once it is all there.
ResultCode Walk(EatAVIGlobals& storage, Wide64 limit, int depth, bool& done) {
  const bool arriving = depth == 0 && storage.available_size < storage.file_size;
  const int64_t margin = arriving ? kArrivingMargin : kChunkHeaderBytes;
  while (storage.walk_position <= limit - margin) {
    AVISetPosition(storage, storage.walk_position);
    AVIChunkRecord chunk;
    if (const ResultCode error = AVIReadChunkHeader(storage, chunk)) return error;
    const Wide64 next = chunk.position + kChunkHeaderBytes + EvenSize(chunk.size);
    if (chunk.id == kListId) {
      if (next > limit) return ResultOK;
      if (depth >= kMaxListNesting) return ErrBadParameter;
      uint32_t size = 0;
      AVIReadMoviHeader(storage, chunk.position, size);
      storage.walk_position = chunk.position + kListHeaderBytes;
      bool nested_done = false;
      if (const ResultCode error = Walk(storage, next, depth + 1, nested_done)) return error;
    } else if (const ResultCode error = AVITakeChunk(storage, chunk)) {
      return error;
    }
    storage.walk_position = next;
    if (next >= storage.movie_list_end) {
      done = true;
      return ResultOK;
    }
  }
  // Once the whole file is there, a list that claims more than the file holds ends with the file.
  if (depth == 0 && !arriving && limit >= storage.available_size) done = true;
  return ResultOK;
}

// One sample a second of expected time, each a byte of the file a little beyond what that second needs, so
// that the host can tell from the data handler how far the file has come.
void MakePlaceholder(EatAVIGlobals& storage) {
  const int32_t scale = MovieTimeScale(storage.movie);
  const int64_t expected = std::max(storage.expected_video_duration, storage.expected_sound_duration);
  const AnyHandle description =
      storage.video_description ? AnyHandle(storage.video_description) : AnyHandle(storage.sound_description);
  if (scale <= 0 || expected <= 0 || !description) return;
  // A clip of under a second still takes its one second; a very long one takes longer samples.
  const int64_t seconds = std::max<int64_t>(expected / scale, 1);
  const int64_t sample_duration =
      std::max<int64_t>(scale, (expected + kMaxPlaceholderSamples - 1) / kMaxPlaceholderSamples);
  const auto end = static_cast<uint32_t>(storage.movie_list_end);
  const int64_t bytes_per_second = end / seconds;

  const Track track = CreateMovieTrack(storage.movie, 0, 0, 0);
  if (!track) return;
  const Media media =
      CreateTrackMedia(track, kGenericMediaType, scale, storage.reference, storage.reference_type);
  ResultCode result = media ? ResultOK : ErrOutOfMemory;
  for (int64_t time = 0; !result && time < expected; time += sample_duration) {
    const int64_t offset =
        std::min((kSecondsAhead + time / scale) * bytes_per_second, end - bytes_per_second);
    result = AppendMediaSampleReference(media, static_cast<uint32_t>(offset), 1,
                                        static_cast<TimeValue>(sample_duration), description, 1, 0, nullptr);
  }
  if (!result) result = PlaceMediaInTrack(track, 0, 0, MediaDuration(media), kNormalRate);
  if (result) {
    DestroyMovieTrack(track);
    return;
  }
  storage.placeholder = track;
}

// For a codec whose frames do not tell key frames, the finished file's `idx1` does.
ResultCode RebuildVideoFromIndex(EatAVIGlobals& storage) {
  const Track video = storage.video_track;
  if (!video || AVIFindChunk(storage, storage.riff_start, storage.riff_size, kIndexId) != ResultOK) {
    return ResultOK;
  }
  const Wide64 index = storage.read_position;
  RemoveTrackSegment(video, 0, TrackDuration(video));
  const Media old = TrackMedia(video);
  const int32_t scale = MediaTimeScale(old);
  DestroyTrackMedia(old);
  std::fill(std::begin((*storage.video_description)->reserved),
            std::end((*storage.video_description)->reserved), 0);
  const Media media =
      CreateTrackMedia(video, kVideoMediaType, scale, storage.reference, storage.reference_type);
  if (!media) return ErrOutOfMemory;
  const Track sound = std::exchange(storage.sound_track, nullptr);  // Only the video is read again.
  AVISetPosition(storage, index);
  const ResultCode result = AVIReadIdx1(storage);
  storage.sound_track = sound;
  if (result) return result;
  const TimeValue duration = MediaDuration(media);
  return duration ? PlaceMediaInTrack(video, 0, 0, duration, kNormalRate) : ResultOK;
}

}  // namespace

ResultCode AVIStartProgressiveImport(EatAVIGlobals& storage, bool& complete) {
  complete = false;
  if (const ResultCode error = AVIFindList(storage, storage.riff_start, storage.riff_size, kMovieList)) {
    return error;
  }
  const Wide64 list = storage.read_position;
  uint32_t size = 0;
  if (const ResultCode error = AVIReadMoviHeader(storage, list, size)) return error;
  storage.walk_position = list + kListHeaderBytes;
  storage.movie_list_end = list + kChunkHeaderBytes + size;
  storage.next_idle_tick = 0;

  bool done = false;
  if (const ResultCode error = Walk(storage, storage.available_size, 0, done)) return error;
  if (done) {
    if (const ResultCode error = AVIEndChunks(storage)) return error;
    storage.movie_list_walked = true;
    complete = !storage.key_frames_unmarked;  // Else the index, still on its way, tells the key frames.
    if (complete) return ResultOK;
  }
  AVIDisposeEmptyTracks(storage, false);
  AVIPlaceNewMediaTime(storage, 0, 0);
  MakePlaceholder(storage);
  storage.start_tick = EventTickCount();
  storage.loaded_at_start = AVIMaxLoadedTime(storage);
  return ResultOK;
}

ResultCode AVIIdle(EatAVIGlobals& storage, uint32_t& result_flags) {
  result_flags = 0;
  if (!storage.data_handler) {
    result_flags = kImportComplete;
    return ResultOK;
  }
  const uint32_t now = EventTickCount();
  DataHandlerGiveTime(storage.data_handler);
  if (now < storage.next_idle_tick) return ResultOK;
  storage.next_idle_tick = now + kTicksBetweenPasses;

  const Movie movie = storage.movie;
  const MovieChangeScope changing(movie);
  uint32_t available = 0;
  ResultCode result = DataHandlerAvailableSize(storage.data_handler, &available);
  bool done = false;
  bool changed = false;
  if (!result) {
    storage.available_size = std::min<Wide64>(available, storage.file_size);
    const TimeValue video_before = AVIMediaDurationOf(storage.video_track);
    const TimeValue sound_before = AVIMediaDurationOf(storage.sound_track);
    bool walked = storage.movie_list_walked;
    if (!walked) result = Walk(storage, storage.available_size, 0, walked);
    if (!result && walked && !storage.movie_list_walked) result = AVIEndChunks(storage);
    storage.movie_list_walked = walked;
    changed = AVIPlaceNewMediaTime(storage, video_before, sound_before);
    // Key frames that only the index tells wait for the index, which follows the movie list.
    done = walked && !(storage.key_frames_unmarked && storage.available_size < storage.file_size);
  }
  if (!result && done && storage.key_frames_unmarked) result = RebuildVideoFromIndex(storage);
  if (!result && done) AVIReadInfoList(storage, storage.riff_start, storage.riff_size);
  if (result || done) {
    AVIEndImport(storage);
    result_flags = kImportComplete;
  }
  if (done || changed) result = AnnounceMovieChange(movie);
  return result;
}

TimeStampRecord AVIRemainingImportTime(const EatAVIGlobals& storage) {
  if (!storage.placeholder) return {.value = 0, .scale = kTicksPerSecond};
  const TimeValue loaded = AVIMaxLoadedTime(storage);
  return EstimateImportTime(storage.start_tick, loaded - storage.loaded_at_start,
                            MovieDuration(storage.movie) - loaded);
}

}  // namespace ferrolink::avi
