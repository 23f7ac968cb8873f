#include "importers/avi/progressive.h"

#include <algorithm>

#include "frame/guards.h"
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

// Walks the chunks from the walk position up to `limit`. A list is walked once it is all there.
ResultCode AVIIdleWalk(EatAVIGlobals& globals, Wide64 limit, int depth, bool& done) {
  const bool arriving = depth == 0 && globals.available_size < globals.file_size;
  const int64_t margin = arriving ? kArrivingMargin : kChunkHeaderBytes;
  while (globals.walk_position <= limit - margin) {
    AVISetPosition(globals, globals.walk_position);
    AVIChunkRecord chunk;
    if (const ResultCode error = AVIReadChunkHeader(globals, chunk)) return error;
    const Wide64 next = chunk.position + kChunkHeaderBytes + EvenSize(chunk.size);
    if (chunk.id == kListId) {
      if (next > limit) return ResultOK;
      if (depth >= kMaxListNesting) return ErrBadParameter;
      uint32_t size = 0;
      AVIReadMoviHeader(globals, chunk.position, size);
      globals.walk_position = chunk.position + kListHeaderBytes;
      bool nested_done = false;
      if (const ResultCode error = AVIIdleWalk(globals, next, depth + 1, nested_done)) return error;
    } else if (arriving && chunk.position + kChunkHeaderBytes + Wide64{chunk.size} > limit &&
               AVITakingReadsData(globals, chunk)) {
      return ResultOK;
    } else if (const ResultCode error = AVITakeChunk(globals, chunk)) {
      return error;
    }
    globals.walk_position = next;
    if (next >= globals.movie_list_end) {
      done = true;
      return ResultOK;
    }
  }
  // Once the whole file is there, a list that claims more than the file holds ends with the file.
  if (depth == 0 && !arriving && limit >= globals.available_size) done = true;
  return ResultOK;
}

// One sample a second of expected time, each a byte of the file a little beyond what that second needs, so
// that the host can tell from the data handler how far the file has come.
void MakePlaceholder(EatAVIGlobals& globals) {
  const int32_t scale = MovieTimeScale(globals.movie);
  const int64_t expected = std::max(globals.expected_video_duration, globals.expected_sound_duration);
  const AnyHandle description =
      globals.video_description ? AnyHandle(globals.video_description) : AnyHandle(globals.sound_description);
  if (scale <= 0 || expected <= 0 || !description) return;
  // A clip of under a second still takes its one second; a very long one takes longer samples.
  const int64_t seconds = std::max<int64_t>(expected / scale, 1);
  const int64_t sample_duration =
      std::max<int64_t>(scale, (expected + kMaxPlaceholderSamples - 1) / kMaxPlaceholderSamples);
  const auto end = static_cast<uint32_t>(globals.movie_list_end);
  const int64_t bytes_per_second = end / seconds;

  const Track track = CreateMovieTrack(globals.movie, 0, 0, 0);
  if (!track) return;
  const Media media =
      CreateTrackMedia(track, kGenericMediaType, scale, globals.reference, globals.reference_type);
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
  globals.placeholder = track;
}

// For a codec whose frames do not tell key frames, the finished file's `idx1` does. The index is read as a
// full import reads it, from the video description as the header list made it, so that each frame takes the
// colours of the palette changes before it. Without an index that tells the chunks, the walk has already
// found what a scan would.
ResultCode RebuildVideoFromIndex(EatAVIGlobals& globals) {
  const Track video = globals.video_track;
  AVIIndexExtent index;
  if (!video || !globals.video_at_start.description || AVIFindIndex(globals, index) != ResultOK ||
      !AVIIndexServes(globals, index)) {
    return ResultOK;
  }
  RemoveTrackSegment(video, 0, TrackDuration(video));
  const Media old = TrackMedia(video);
  const int32_t scale = MediaTimeScale(old);
  DestroyTrackMedia(old);
  FreeBlock(globals.video_description);
  globals.video_description = std::exchange(globals.video_at_start.description, nullptr);
  globals.field_check_pending = globals.video_at_start.field_check_pending;
  globals.uncompressed_check_pending = globals.video_at_start.uncompressed_check_pending;
  std::fill(std::begin((*globals.video_description)->reserved),
            std::end((*globals.video_description)->reserved), 0);
  const Media media =
      CreateTrackMedia(video, kVideoMediaType, scale, globals.reference, globals.reference_type);
  if (!media) return ErrOutOfMemory;
  const Track sound = std::exchange(globals.sound_track, nullptr);  // Only the video is read again.
  const ResultCode result = AVIReadIdx1(globals, index);
  globals.sound_track = sound;
  if (result) return result;
  const TimeValue duration = MediaDuration(media);
  return duration ? PlaceMediaInTrack(video, 0, 0, duration, kNormalRate) : ResultOK;
}

// What the last idle call does once the movie list has been walked: the video from the index where only the
// index tells key frames, the check for a file cut before its samples, and the file's text.
ResultCode CompleteSamples(EatAVIGlobals& globals) {
  if (globals.key_frames_unmarked) {
    if (const ResultCode error = RebuildVideoFromIndex(globals)) return error;
  }
  if (const ResultCode error = AVIWhyNothingTaken(globals)) return error;
  AVIReadInfoList(globals, globals.riff_start, globals.riff_size);
  return ResultOK;
}

// Keeps the video description and its pending checks as the header list made them, for the rebuild.
ResultCode KeepVideoAtStart(EatAVIGlobals& globals) {
  if (!globals.video_description) return ResultOK;
  Handle copy = AnyHandle(globals.video_description);
  if (const ResultCode error = DuplicateMovableBlock(&copy)) return error;
  globals.video_at_start = {HandleOf<ImageDescRecord>(copy), globals.field_check_pending,
                            globals.uncompressed_check_pending};
  return ResultOK;
}

}  // namespace

ResultCode AVIStartProgressiveImport(EatAVIGlobals& globals, bool& complete) {
  complete = false;
  if (const ResultCode error = AVIFindList(globals, globals.riff_start, globals.riff_size, kMovieList)) {
    return error;
  }
  const Wide64 list = AVIGetPosition(globals);
  uint32_t size = 0;
  if (const ResultCode error = AVIReadMoviHeader(globals, list, size)) return error;
  globals.walk_position = list + kListHeaderBytes;
  globals.movie_list_end = list + kChunkHeaderBytes + size;
  globals.next_idle_tick = 0;
  if (const ResultCode error = KeepVideoAtStart(globals)) return error;

  bool done = false;
  if (const ResultCode error = AVIIdleWalk(globals, globals.available_size, 0, done)) return error;
  if (done) {
    if (const ResultCode error = AVIEndChunks(globals)) return error;
    globals.movie_list_walked = true;
    // Else the index tells the key frames once the walk is over.
    complete = AVITrailHasArrived(globals) && !globals.key_frames_unmarked;
    if (complete) return ResultOK;
  }
  AVIDisposeEmptyTracks(globals, false);
  AVIPlaceNewMediaTime(globals, 0, 0);
  MakePlaceholder(globals);
  globals.start_tick = EventTickCount();
  globals.loaded_at_start = AVIMaxLoadedTime(globals);
  return ResultOK;
}

ResultCode AVIIdle(EatAVIGlobals& globals, uint32_t& result_flags) {
  result_flags = 0;
  if (!globals.data_handler) {
    result_flags = kImportComplete;
    return ResultOK;
  }
  const uint32_t now = EventTickCount();
  DataHandlerGiveTime(globals.data_handler);
  if (now < globals.next_idle_tick) return ResultOK;
  globals.next_idle_tick = now + kTicksBetweenPasses;

  const Movie movie = globals.movie;
  const MovieChangeScope changing(movie);
  uint32_t available = 0;
  ResultCode result = DataHandlerAvailableSize(globals.data_handler, &available);
  bool done = false;
  bool changed = false;
  if (!result) {
    globals.available_size = std::min<Wide64>(available, globals.file_size);
    const TimeValue video_before = AVIMediaDurationOf(globals.video_track);
    const TimeValue sound_before = AVIMediaDurationOf(globals.sound_track);
    bool walked = globals.movie_list_walked;
    if (!walked) result = AVIIdleWalk(globals, globals.available_size, 0, walked);
    if (!result && walked && !globals.movie_list_walked) result = AVIEndChunks(globals);
    globals.movie_list_walked = walked;
    changed = AVIPlaceNewMediaTime(globals, video_before, sound_before);
    // The index, which tells the key frames that the frames do not, and the texts follow the movie list:
    // the import ends once every chunk after it has come.
    done = walked && AVITrailHasArrived(globals);
  }
  if (!result && done) result = CompleteSamples(globals);
  if (result || done) {
    AVIEndImport(globals);
    result_flags = kImportComplete;
  }
  // The import's own failure comes first.
  if (done || changed) {
    const ResultCode announced = AnnounceMovieChange(movie);
    if (!result) result = announced;
  }
  return result;
}

TimeStampRecord AVIRemainingImportTime(const EatAVIGlobals& globals) {
  if (!globals.placeholder) return {.value = 0, .scale = kTicksPerSecond};
  const TimeValue loaded = AVIMaxLoadedTime(globals);
  return EstimateImportTime(globals.start_tick, loaded - globals.loaded_at_start,
                            MovieDuration(globals.movie) - loaded);
}

}  // namespace ferrolink::avi
