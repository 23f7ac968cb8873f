#include <algorithm>

#include "host/memory/memory.h"
#include "host/movies/playback.h"
#include "host/movies/records.h"

namespace ferrolink::host {
namespace {

// A file asks for a track in a dozen bytes, and much that is done to one track visits all the others.
constexpr size_t kMaxTracks = 1024;

// Empty time needs no media, and then no scale.
int32_t MediaScaleOf(Track track) { return track->media ? track->media->time_scale : kMovieTimeScale; }

ResultCode ReportChange(Track track, ResultCode status) {
  if (!status) track->movie->changed = true;
  return ReportMovieStatus(status);
}

}  // namespace

Track CreateMovieTrack(Movie movie, Fixed16 width, Fixed16 height, Fixed8 volume) {
  if (!Given(movie)) return nullptr;
  if (movie->tracks.size() == kMaxTracks) ReportMovieStatus(ErrTooManyTracks);
  if (!BeginAllocation()) ReportMovieStatus(ErrOutOfMemory);
  if (LastMovieError()) return nullptr;
  movie->changed = true;
  return movie->tracks.emplace_back(new TrackRecord{movie, {width, height, volume}}).get();
}

void DestroyMovieTrack(Track track) {
  if (!Given(track)) return;
  const Movie movie = track->movie;
  DestroyTrackMedia(track->media.get());
  const bool was_linked = IsLinkedToOthers(track);
  for (const auto& other : movie->tracks) {
    for (auto& [type, referred] : other->references) std::ranges::replace(referred, track, nullptr);
  }
  std::erase_if(movie->tracks, [track](const auto& owned) { return owned.get() == track; });
  movie->changed = true;
  ReportMovieStatus(was_linked ? AnnounceTrackReferences(movie) : ResultOK);
}

Movie TrackOwnerMovie(Track track) { return Given(track) ? track->movie : nullptr; }
Media TrackMedia(Track track) { return Given(track) ? track->media.get() : nullptr; }
const TrackSettings& SettingsOf(Track track) { return track->settings; }

// ---- Settings

int16_t TrackDisplayDepth(Movie movie, Track, GraphicsDevice* device) {
  const GraphicsDevice shown_on = Given(movie) ? movie->device : nullptr;
  StoreIfWanted(device, shown_on);
  return shown_on ? (*(*shown_on)->pixel_map)->pixel_size : int16_t{0};
}

void SetTrackEnabledState(Track track, bool enabled) {
  if (!Given(track) || std::exchange(track->settings.enabled, enabled) == enabled) return;
  if (track->movie->active) AnnounceActiveState(track);
  ReportChange(track, ResultOK);
}

void SetTrackLoudness(Track track, Fixed8 volume) {
  if (!Given(track)) return;
  track->settings.volume = volume;
  ReportChange(track, ResultOK);
}

void SetTrackSize(Track track, Fixed16 width, Fixed16 height) {
  if (!Given(track)) return;
  track->settings.width = width;
  track->settings.height = height;
  const ComponentInstance handler = HandlerOf(track);
  ReportChange(track, handler ? Call(handler, MediaHandlerCalls::kResizeDisplay, width, height) : ResultOK);
}

ResultCode SetTrackMatrix(Track track, const Matrix3x3& matrix) {
  track->settings.matrix = matrix;
  const ComponentInstance handler = HandlerOf(track);
  return ReportChange(track, handler ? Call(handler, MediaHandlerCalls::kAssignMatrix, &matrix) : ResultOK);
}

ResultCode SetTrackFlagMasked(Track track, uint32_t flags, uint32_t mask) {
  if (!Given(track)) return ErrBadParameter;
  track->settings.flags = (track->settings.flags & ~mask) | (flags & mask);
  return ResultOK;
}

// ---- References

ResultCode AddTrackReference(Track track, FourCharTag type, Track referred) {
  if (!Given(referred->movie == track->movie)) return ErrBadParameter;
  track->references[type].push_back(referred);
  return ReportChange(track, AnnounceTrackReferences(track->movie));
}

int32_t CountTrackReferences(Track track, FourCharTag type) {
  if (!Given(track)) return 0;
  const auto found = track->references.find(type);
  return found == track->references.end() ? 0 : static_cast<int32_t>(found->second.size());
}

Track TrackReferenceAt(Track track, FourCharTag type, int32_t index) {
  if (!Given(index >= 1 && index <= CountTrackReferences(track, type))) return nullptr;
  return track->references[type][index - 1];
}

bool IsLinkedToOthers(Track track) {
  for (const auto& other : track->movie->tracks) {
    for (const auto& [type, referred] : other->references) {
      if (other.get() == track || std::ranges::count(referred, track) > 0) return true;
    }
  }
  return false;
}

// ---- Edits

std::span<const Edit> TrackEdits(Track track) { return track->edits.Edits(); }
TimeValue TrackDuration(Track track) { return Given(track) ? track->edits.Duration() : 0; }

TimeValue MediaTimeForTrackTime(TimeValue time, Track track) {
  return Given(track) ? track->edits.MediaTimeAt(time, MediaScaleOf(track)) : kNoTime;
}

ResultCode PlaceMediaInTrack(Track track, TimeValue track_start, TimeValue media_start,
                             TimeValue media_duration, Fixed16 rate) {
  const Media media = TrackMedia(track);
  if (!Given(media)) return ErrBadParameter;
  if (media_start < 0 || media_duration < 0 || media_duration > media->samples.Duration() - media_start) {
    return ReportMovieStatus(ErrTimeOutOfRange);
  }
  if (!BeginAllocation()) return ReportMovieStatus(ErrOutOfMemory);
  return ReportChange(track,
                      track->edits.Place(track_start, media_start, media_duration, rate, media->time_scale));
}

ResultCode InsertEmptyTrackTime(Track track, TimeValue start, TimeValue duration) {
  if (!Given(track)) return ErrBadParameter;
  if (!BeginAllocation()) return ReportMovieStatus(ErrOutOfMemory);
  return ReportChange(track, track->edits.InsertEmpty(start, duration, MediaScaleOf(track)));
}

ResultCode RemoveTrackSegment(Track track, TimeValue start, TimeValue duration) {
  if (!Given(track)) return ErrBadParameter;
  return ReportChange(track, track->edits.Remove(start, duration, MediaScaleOf(track)));
}

}  // namespace ferrolink::host
