#include "importers/avi/import.h"

#include <algorithm>

#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/movie_import.h"
#include "importers/avi/headers.h"
#include "importers/avi/progressive.h"
#include "importers/avi/reader.h"
#include "importers/avi/samples.h"

namespace ferrolink::avi {
namespace {

constexpr Fixed16 kNormalRate = 0x10000;

ResultCode OpenData(EatAVIGlobals& storage, const ImportRequest& request) {
  if (const ResultCode error = OpenDataHandlerForReference(request.reference, request.reference_type, nullptr,
                                                           0, MovieTimeBase(request.movie),
                                                           kDataHandlerCanRead, &storage.data_handler)) {
    return error;
  }
  if (const ResultCode error = DataHandlerOpenReading(storage.data_handler)) return error;
  Wide64 size = 0;
  if (DataHandlerFileSize64(storage.data_handler, &size) != ResultOK) {
    uint32_t short_size = 0;
    if (const ResultCode error = DataHandlerFileSize(storage.data_handler, &short_size)) return error;
    size = short_size;
  }
  storage.file_size = size;
  uint32_t available = 0;
  storage.available_size = DataHandlerAvailableSize(storage.data_handler, &available) == ResultOK
                               ? std::min<Wide64>(available, size)
                               : size;
  storage.reference_type = request.reference_type;
  return DuplicateDataReference(request.reference, &storage.reference);
}

ResultCode ReadFileHeader(EatAVIGlobals& storage) {
  AVISetPosition(storage, 0);
  FourCharTag riff = 0;
  FourCharTag form = 0;
  if (const ResultCode error = AVIReadFourCC(storage, riff)) return error;
  if (const ResultCode error = AVIReadLong(storage, storage.riff_size)) return error;
  if (const ResultCode error = AVIReadFourCC(storage, form)) return error;
  if (riff != kRIFFId || form != kAVIForm) return ErrBadParameter;
  storage.riff_start = kFileHeaderBytes;
  return ResultOK;
}

ResultCode BuildSamples(EatAVIGlobals& storage, const ImportRequest& request, uint32_t& result_flags) {
  if (storage.video_pairs || storage.sound_pairs) return AVIAddOpenDMLSamples(storage);
  if ((request.flags & kImportWithIdle) && storage.available_size < storage.file_size) {
    bool complete = false;
    if (const ResultCode error = AVIStartProgressiveImport(storage, complete)) return error;
    if (!complete) result_flags |= kImportNeedsIdles;
    return ResultOK;
  }
  if (AVIFindChunk(storage, storage.riff_start, storage.riff_size, kIndexId) == ResultOK) {
    return AVIReadIdx1(storage);
  }
  if (const ResultCode error = AVIFindList(storage, storage.riff_start, storage.riff_size, kMovieList)) {
    return error;
  }
  return AVIScanMovi(storage, storage.read_position);
}

void PlaceWholeMedia(Track track) {
  const TimeValue duration = AVIMediaDurationOf(track);
  if (duration > 0) PlaceMediaInTrack(track, 0, 0, duration, kNormalRate);
}

ResultCode Finish(EatAVIGlobals& storage, const ImportRequest& request) {
  AVIReadInfoList(storage, storage.riff_start, storage.riff_size);
  AVIDisposeEmptyTracks(storage, true);
  PlaceWholeMedia(storage.video_track);
  PlaceWholeMedia(storage.sound_track);
  if (storage.interleaved_dv && storage.video_track && storage.sound_track) {
    const TimeValue video = TrackDuration(storage.video_track);
    const TimeValue sound = TrackDuration(storage.sound_track);
    if (video != sound) {
      RemoveTrackSegment(video > sound ? storage.video_track : storage.sound_track, std::min(video, sound),
                         std::abs(video - sound));
    }
  }
  const Track first = storage.video_track ? storage.video_track : storage.sound_track;
  if (request.added) *request.added = first ? TrackDuration(first) : 0;
  if (request.time != 0) {
    for (const Track track : {storage.video_track, storage.sound_track}) {
      if (!track) continue;
      if (const ResultCode error = InsertEmptyTrackTime(track, 0, request.time)) return error;
    }
  }
  if (request.used) *request.used = first;
  AVIDisposeEmptyTracks(storage, false);
  return ResultOK;
}

ResultCode Import(EatAVIGlobals& storage, const ImportRequest& request, uint32_t& result_flags) {
  if (request.flags & kImportIntoTrack) return ErrBadParameter;
  if (const ResultCode error = OpenData(storage, request)) return error;
  if (const ResultCode error = ReadFileHeader(storage)) return error;
  if (const ResultCode error = AVIFindList(storage, storage.riff_start, storage.riff_size, kHeaderList)) {
    return error;
  }
  // Damaged stream lists are passed over; a stream that memory kept out is not.
  if (AVIReadHeaderList(storage, request.movie) == ErrOutOfMemory) return ErrOutOfMemory;
  if (const ResultCode error = AVIFindList(storage, storage.riff_start, storage.riff_size, kMovieList)) {
    return error;
  }
  storage.movie_list_base = storage.read_position + kChunkHeaderBytes;
  if (const ResultCode error = BuildSamples(storage, request, result_flags)) return error;
  if (result_flags & kImportNeedsIdles) return ResultOK;
  return Finish(storage, request);
}

}  // namespace

ResultCode AVIImport(EatAVIGlobals& storage, const ImportRequest& request, uint32_t& result_flags) {
  result_flags = 0;
  // A new import ends whatever an earlier one left for its idle calls.
  if (storage.data_handler) AVICleanup(storage);
  storage = {.self = storage.self, .movie = request.movie};
  const ResultCode result = Import(storage, request, result_flags);
  if (CountMovieTracks(request.movie) > 1) result_flags |= kImportMadeSeveralTracks;
  if (!(result_flags & kImportNeedsIdles)) AVIEndImport(storage);
  FreeBlock(storage.video_pairs);
  FreeBlock(storage.sound_pairs);
  return result;
}

bool AVIPlaceNewMediaTime(EatAVIGlobals& storage, TimeValue video_before, TimeValue sound_before) {
  bool changed = false;
  for (const auto& [track, before] :
       {std::pair{storage.sound_track, sound_before}, std::pair{storage.video_track, video_before}}) {
    const TimeValue now = AVIMediaDurationOf(track);
    if (now <= before) continue;
    PlaceMediaInTrack(track, kNoTime, before, now - before, kNormalRate);
    changed = true;
  }
  return changed;
}

TimeValue AVIMediaDurationOf(Track track) {
  const Media media = track ? TrackMedia(track) : nullptr;
  return media ? MediaDuration(media) : 0;
}

void AVIDisposeEmptyTracks(EatAVIGlobals& storage, bool own_tracks) {
  if (own_tracks) {
    for (Track* track : {&storage.sound_track, &storage.video_track}) {
      if (*track && AVIMediaDurationOf(*track) == 0) DestroyMovieTrack(std::exchange(*track, nullptr));
    }
  }
  for (int32_t index = 1; index <= CountMovieTracks(storage.movie);) {
    const Track track = MovieTrackAt(storage.movie, index);
    if (TrackMedia(track)) {
      ++index;
      continue;
    }
    DestroyMovieTrack(track);
    index = 1;
  }
}

void AVICleanup(EatAVIGlobals& storage) {
  ReleaseInstance(storage.data_handler);
  FreeBlock(storage.video_description);
  FreeBlock(storage.sound_description);
  FreeBlock(storage.reference);
  storage.pending_frame = {};
  if (storage.movie) {
    RemovePlaceholderTrack(storage.movie, storage.placeholder);
    AVIDisposeEmptyTracks(storage, true);
  }
}

void AVIEndImport(EatAVIGlobals& storage) {
  AVICleanup(storage);
  storage.movie = nullptr;  // The movie is its owner's from now on, and may go at any time.
  storage.video_track = storage.sound_track = nullptr;
}

TimeValue AVIMaxLoadedTime(const EatAVIGlobals& storage) {
  if (!storage.video_track && !storage.sound_track) return 0;
  if (!storage.video_track) return TrackDuration(storage.sound_track);
  if (!storage.sound_track) return TrackDuration(storage.video_track);
  return std::min(TrackDuration(storage.video_track), TrackDuration(storage.sound_track));
}

}  // namespace ferrolink::avi
