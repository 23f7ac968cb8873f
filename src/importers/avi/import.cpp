#include "importers/avi/import.h"

#include <algorithm>

#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/movie_import.h"
#include "importers/avi/headers.h"
#include "importers/avi/layer3_sound.h"
#include "importers/avi/progressive.h"
#include "importers/avi/reader.h"
#include "importers/avi/samples.h"

namespace ferrolink::avi {
namespace {

ResultCode OpenData(EatAVIGlobals& globals, const ImportRequest& request) {
  if (const ResultCode error = OpenDataHandlerForReference(request.reference, request.reference_type, nullptr,
                                                           0, MovieTimeBase(request.movie),
                                                           kDataHandlerCanRead, &globals.data_handler)) {
    return error;
  }
  if (const ResultCode error = DataHandlerOpenReading(globals.data_handler)) return error;
  Wide64 size = 0;
  if (DataHandlerFileSize64(globals.data_handler, &size) != ResultOK) {
    uint32_t short_size = 0;
    if (const ResultCode error = DataHandlerFileSize(globals.data_handler, &short_size)) return error;
    size = short_size;
  }
  globals.file_size = size;
  uint32_t available = 0;
  globals.available_size = DataHandlerAvailableSize(globals.data_handler, &available) == ResultOK
                               ? std::min<Wide64>(available, size)
                               : size;
  globals.reference_type = request.reference_type;
  return DuplicateDataReference(request.reference, &globals.reference);
}

ResultCode ReadFileHeader(EatAVIGlobals& globals) {
  AVISetPosition(globals, 0);
  FourCharTag riff = 0;
  FourCharTag form = 0;
  if (const ResultCode error = AVIReadFourCC(globals, riff)) return error;
  if (const ResultCode error = AVIReadLong(globals, globals.riff_size)) return error;
  if (const ResultCode error = AVIReadFourCC(globals, form)) return error;
  if (riff != kRIFFId || form != kAVIForm) return ErrBadParameter;
  // A writer that never came back to write the RIFF size leaves one too small for the form type; the RIFF
  // data then run to the end of the file.
  if (globals.riff_size < sizeof(FourCharTag)) {
    globals.riff_size = static_cast<uint32_t>(
        std::clamp<Wide64>(globals.file_size - kChunkHeaderBytes, sizeof(FourCharTag), UINT32_MAX));
  }
  globals.riff_start = kFileHeaderBytes;
  return ResultOK;
}

ResultCode BuildSamples(EatAVIGlobals& globals, const ImportRequest& request, uint32_t& result_flags) {
  // An import that may not wait makes the whole movie at once, the texts after the movie list included.
  if (!(request.flags & kImportWithIdle) && !AVITrailHasArrived(globals)) return ErrDataOutOfRange;
  if (globals.stream_index_awaited) {
    // The pairs of the other streams would leave that stream empty: without idle calls the import waits for
    // the data, and with them the walk of the movie list finds every stream's chunks.
    if (!(request.flags & kImportWithIdle)) return ErrDataOutOfRange;
    FreeBlock(globals.video_pairs);
    FreeBlock(globals.sound_pairs);
  }
  if (globals.video_pairs || globals.sound_pairs) return AVIAddOpenDMLSamples(globals);
  if ((request.flags & kImportWithIdle) && globals.available_size < globals.file_size) {
    bool complete = false;
    if (const ResultCode error = AVIStartProgressiveImport(globals, complete)) return error;
    if (!complete) result_flags |= kImportNeedsIdles;
    return ResultOK;
  }
  // An index on its way is awaited: it may tell key frames that the frames do not.
  AVIIndexExtent index;
  const ResultCode found = AVIFindIndex(globals, index);
  if (found == ErrDataOutOfRange) return found;
  if (found == ResultOK && AVIIndexServes(globals, index)) return AVIReadIdx1(globals, index);
  if (const ResultCode error = AVIFindList(globals, globals.riff_start, globals.riff_size, kMovieList)) {
    return error;
  }
  return AVIScanMovi(globals, AVIGetPosition(globals));
}

void PlaceWholeMedia(Track track) {
  const TimeValue duration = AVIMediaDurationOf(track);
  if (duration > 0) PlaceMediaInTrack(track, 0, 0, duration, kNormalRate);
}

ResultCode Finish(EatAVIGlobals& globals, const ImportRequest& request) {
  AVIReadInfoList(globals, globals.riff_start, globals.riff_size);
  AVIDisposeEmptyTracks(globals, true);
  PlaceWholeMedia(globals.video_track);
  PlaceWholeMedia(globals.sound_track);
  if (globals.interleaved_dv && globals.video_track && globals.sound_track) {
    const TimeValue video = TrackDuration(globals.video_track);
    const TimeValue sound = TrackDuration(globals.sound_track);
    if (video != sound) {
      RemoveTrackSegment(video > sound ? globals.video_track : globals.sound_track, std::min(video, sound),
                         std::abs(video - sound));
    }
  }
  const Track first = globals.video_track ? globals.video_track : globals.sound_track;
  if (request.added) *request.added = first ? TrackDuration(first) : 0;
  if (request.time != 0) {
    for (const Track track : {globals.video_track, globals.sound_track}) {
      if (!track) continue;
      if (const ResultCode error = InsertEmptyTrackTime(track, 0, request.time)) return error;
    }
  }
  if (request.used) *request.used = first;
  AVIDisposeEmptyTracks(globals, false);
  return ResultOK;
}

ResultCode Import(EatAVIGlobals& globals, const ImportRequest& request, uint32_t& result_flags) {
  if (request.flags & kImportIntoTrack) return ErrBadParameter;
  if (const ResultCode error = OpenData(globals, request)) return error;
  if (const ResultCode error = ReadFileHeader(globals)) return error;
  if (const ResultCode error = AVIFindList(globals, globals.riff_start, globals.riff_size, kHeaderList)) {
    return error;
  }
  // Damaged stream lists are passed over; a stream that memory kept out is not.
  if (AVIReadHeaderList(globals, request.movie) == ErrOutOfMemory) return ErrOutOfMemory;
  if (const ResultCode error = AVIFindList(globals, globals.riff_start, globals.riff_size, kMovieList)) {
    return error;
  }
  globals.movie_list_base = AVIGetPosition(globals) + kChunkHeaderBytes;
  if (const ResultCode error = BuildSamples(globals, request, result_flags)) return error;
  if (result_flags & kImportNeedsIdles) return ResultOK;
  if (const ResultCode error = AVIWhyNothingTaken(globals)) return error;
  return Finish(globals, request);
}

}  // namespace

ResultCode AVIImport(EatAVIGlobals& globals, const ImportRequest& request, uint32_t& result_flags) {
  result_flags = 0;
  // A new import ends whatever an earlier one left for its idle calls.
  if (globals.data_handler) AVICleanup(globals);
  globals = {.self = globals.self, .movie = request.movie};
  const ResultCode result = Import(globals, request, result_flags);
  if (CountMovieTracks(request.movie) > 1) result_flags |= kImportMadeSeveralTracks;
  if (!(result_flags & kImportNeedsIdles)) AVIEndImport(globals);
  FreeBlock(globals.video_pairs);
  FreeBlock(globals.sound_pairs);
  return result;
}

bool AVIPlaceNewMediaTime(EatAVIGlobals& globals, TimeValue video_before, TimeValue sound_before) {
  bool changed = false;
  for (const auto& [track, before] :
       {std::pair{globals.sound_track, sound_before}, std::pair{globals.video_track, video_before}}) {
    const TimeValue now = AVIMediaDurationOf(track);
    if (now <= before) continue;
    PlaceMediaInTrack(track, kNoTime, before, now - before, kNormalRate);
    changed = true;
  }
  return changed;
}

// Streams that hold only empty media make no track; a file that holds no sample and whose RIFF data or movie
// list claims more than the file holds has been cut short, as a download that stopped leaves it. So has one
// whose movie list's size was never written and that ends within that list: only the end of the file bounds
// it, and the capture's data did not reach it.
ResultCode AVIWhyNothingTaken(EatAVIGlobals& globals) {
  if (AVIMediaDurationOf(globals.video_track) > 0 || AVIMediaDurationOf(globals.sound_track) > 0)
    return ResultOK;
  const Wide64 movie_list = globals.movie_list_base - kChunkHeaderBytes;
  const Wide64 riff_end = Wide64{kChunkHeaderBytes} + globals.riff_size;
  AVISetPosition(globals, movie_list + sizeof(FourCharTag));
  uint32_t list_size = 0;
  const bool list_read = AVIReadLong(globals, list_size) == ResultOK;
  uint32_t unwritten_extent = 0;
  const bool runs_to_the_end = list_read && AVIListSizeUnwritten(list_size) &&
                               AVIReadMoviHeader(globals, movie_list, unwritten_extent) == ResultOK &&
                               movie_list + kChunkHeaderBytes + unwritten_extent >= riff_end;
  if (riff_end > globals.file_size ||
      (list_read && movie_list + kChunkHeaderBytes + list_size > globals.file_size) || runs_to_the_end ||
      globals.stream_data_cut) {
    return ErrEndOfFile;
  }
  return globals.stream_data_seen ? ErrBadParameter : ResultOK;
}

bool AVITrailHasArrived(EatAVIGlobals& globals) {
  const Wide64 riff_end = std::min(globals.file_size, Wide64{kChunkHeaderBytes} + globals.riff_size);
  const auto arrived = [&](Wide64 end) { return std::min(end, riff_end) <= globals.available_size; };
  if (arrived(riff_end)) return true;
  const Wide64 movie_list = globals.movie_list_base - kChunkHeaderBytes;
  uint32_t list_size = 0;
  if (AVIReadMoviHeader(globals, movie_list, list_size)) return false;
  Wide64 position = AVIChunkEnd(movie_list, kListId, list_size);
  if (!arrived(position)) return false;
  // A header that the end of the RIFF data cuts short begins no chunk.
  while (position + kChunkHeaderBytes <= riff_end) {
    if (!arrived(position + kChunkHeaderBytes)) return false;
    AVISetPosition(globals, position);
    FourCharTag id = 0;
    uint32_t size = 0;
    FourCharTag type = 0;
    if (AVIReadFourCC(globals, id) || AVIReadLong(globals, size)) return false;
    if (id == kListId && (!arrived(position + kListHeaderBytes) || AVIReadFourCC(globals, type)))
      return false;
    const bool read_later = id == kIndexId || (id == kListId && type == kInfoList);
    if (read_later && !arrived(position + kChunkHeaderBytes + Wide64{size})) return false;
    position = AVIChunkEnd(position, id, size);
  }
  return true;
}

TimeValue AVIMediaDurationOf(Track track) {
  const Media media = track ? TrackMedia(track) : nullptr;
  return media ? MediaDuration(media) : 0;
}

void AVIDisposeEmptyTracks(EatAVIGlobals& globals, bool own_tracks) {
  if (own_tracks) {
    for (Track* track : {&globals.sound_track, &globals.video_track}) {
      if (*track && AVIMediaDurationOf(*track) == 0) DestroyMovieTrack(std::exchange(*track, nullptr));
    }
  }
  for (int32_t index = 1; index <= CountMovieTracks(globals.movie);) {
    const Track track = MovieTrackAt(globals.movie, index);
    if (TrackMedia(track)) {
      ++index;
      continue;
    }
    DestroyMovieTrack(track);
    index = 1;
  }
}

void AVICleanup(EatAVIGlobals& globals) {
  ReleaseInstance(globals.data_handler);
  FreeBlock(globals.video_description);
  FreeBlock(globals.sound_description);
  AVIForgetLayer3Sound(globals);
  FreeBlock(globals.reference);
  FreeBlock(globals.pending_frame.description);
  globals.pending_frame = {};
  FreeBlock(globals.video_at_start.description);
  globals.video_at_start = {};
  if (globals.movie) {
    RemovePlaceholderTrack(globals.movie, globals.placeholder);
    AVIDisposeEmptyTracks(globals, true);
  }
}

void AVIEndImport(EatAVIGlobals& globals) {
  AVICleanup(globals);
  globals.movie = nullptr;  // The movie is its owner's from now on, and may go at any time.
  globals.video_track = globals.sound_track = nullptr;
}

TimeValue AVIMaxLoadedTime(const EatAVIGlobals& globals) {
  if (!globals.video_track && !globals.sound_track) return 0;
  if (!globals.video_track) return TrackDuration(globals.sound_track);
  if (!globals.sound_track) return TrackDuration(globals.video_track);
  return std::min(TrackDuration(globals.video_track), TrackDuration(globals.sound_track));
}

}  // namespace ferrolink::avi
