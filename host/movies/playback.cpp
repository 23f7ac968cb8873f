#include "host/movies/playback.h"

#include <algorithm>

#include "host/movies/records.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

using namespace MediaHandlerCalls;

bool DrivesOthers(Track track) { return track->settings.flags & kTrackDrivesOthers; }

// The tracks that have a handler, those that drive others first.
std::vector<Track> HandledTracks(Movie movie) {
  std::vector<Track> tracks = MovieTracks(movie);
  std::erase_if(tracks, [](Track track) { return !HandlerOf(track); });
  std::ranges::stable_partition(tracks, DrivesOthers);
  return tracks;
}

// Visits them all, and answers the first failure.
ResultCode ForEachHandledTrack(Movie movie, const std::function<ResultCode(Track)>& visit) {
  ResultCode first_error = ResultOK;
  for (const Track track : HandledTracks(movie)) {
    // An event's actions may have taken the track away.
    const bool is_there =
        std::ranges::any_of(movie->tracks, [&](const auto& own) { return own.get() == track; });
    const ResultCode error = is_there && HandlerOf(track) ? visit(track) : ResultOK;
    if (!first_error) first_error = error;
  }
  return first_error;
}

TimeValue WithinMovie(Movie movie, int64_t time) {
  return static_cast<TimeValue>(std::clamp<int64_t>(time, 0, MovieDuration(movie)));
}

ResultCode IdleTrack(Track track, uint32_t flags, const TimeStampRecord& now, uint32_t& result_flags) {
  if (!track->settings.enabled) return ResultOK;
  const ComponentInstance handler = HandlerOf(track);
  const TimeValue duration = MovieDuration(track->movie);
  if (std::exchange(track->media->segment_duration, duration) != duration) {
    Call(handler, kLimitActiveSegment, 0, duration);
  }
  const auto time = static_cast<TimeValue>(now.value);
  if (time == duration && duration > 0) flags |= kIdleAtEnd;

  uint32_t results = 0;
  const ResultCode error = Call(handler, kIdle, MediaTimeForTrackTime(time, track), flags, &results, &now);
  result_flags |= results;
  return error || !(results & kIdleEventsQueued) ? error : Call(handler, kRunQueuedEvents);
}

}  // namespace

// ---- The handlers' lives

ResultCode OpenMediaHandler(Media media) {
  // A zero would find any handler, and the generic one has nothing to play by itself.
  if (media->type == 0 || media->type == kGenericMediaType) return ResultOK;
  const Component component = FindFirstComponent(kMediaHandlerType, media->type);
  if (component == Component::kNone) return ResultOK;
  if (const ResultCode error = OpenComponentChecked(component, Out(media->handler))) return error;

  const Track track = media->track;
  MediaInitRecord init = {.movie = track->movie,
                          .track = track,
                          .media = media,
                          .width = track->settings.width,
                          .height = track->settings.height,
                          .matrix = track->settings.matrix,
                          .port = track->movie->port,
                          .device = track->movie->device};
  if (const ResultCode error = Call(media->handler.get(), kInitialize, &init)) {
    media->handler.reset();
    return error;
  }
  AnnounceActiveState(track);
  return ResultOK;
}

void CloseMediaHandlers(Movie movie) {
  for (const Track track : HandledTracks(movie)) track->media->handler.reset();
}

ResultCode AnnounceTrackReferences(Movie movie) {
  return ForEachHandledTrack(movie, [](Track track) { return Call(HandlerOf(track), kNoteTrackReferences); });
}

void AnnounceActiveState(Track track) {
  const ComponentInstance handler = HandlerOf(track);
  if (!handler) return;
  const bool active = track->movie->active && track->settings.enabled;
  if (!active && DrivesOthers(track)) {
    // Leaving its media is what makes a track give back the values that it holds in others.
    uint32_t ignored = 0;
    Call(handler, kIdle, kNoTime, kIdleLoadOnly | kIdleNoEvents, &ignored, nullptr);
  }
  Call(handler, kChangeActiveState, active);
}

// ---- The movie's state

ResultCode SetMoviePort(Movie movie, GraphicsPort port, GraphicsDevice device) {
  movie->port = port;
  movie->device = device;
  return ForEachHandledTrack(
      movie, [=](Track track) { return Call(HandlerOf(track), kSetDrawingPort, port, device); });
}

void SetMovieColorTable(Movie movie, PaletteHandle table) {
  const std::span<const uint8_t> bytes = BytesOf(table);
  movie->color_table.assign(bytes.begin(), bytes.end());
}

void SetMovieActive(Movie movie, bool active) {
  if (std::exchange(movie->active, active) == active) return;
  for (const Track track : HandledTracks(movie)) {
    if (track->settings.enabled) AnnounceActiveState(track);
  }
}

void SetMovieTime(Movie movie, TimeValue time) {
  movie->time_base.value = WithinMovie(movie, time);
  movie->time_fraction = 0;
}

void SetMovieRate(Movie movie, Fixed16 rate) { movie->time_base.rate = rate; }

void AdvanceMovie(Movie movie, TimeValue elapsed) {
  // What is left over is kept, or small steps at a slow rate would never get anywhere.
  const int64_t step = int64_t{elapsed} * movie->time_base.rate + movie->time_fraction;
  movie->time_fraction = static_cast<Fixed16>(step & (kFixedOne - 1));
  movie->time_base.value =
      WithinMovie(movie, movie->time_base.value + (step - movie->time_fraction) / kFixedOne);
}

ResultCode IdleMovie(Movie movie, uint32_t flags, uint32_t* result_flags) {
  const ResultCode import_error = IdleImports(movie);
  ResultCode error = ResultOK;
  uint32_t results = 0;
  if (movie->active) {
    const TimeStampRecord now = {WithinMovie(movie, movie->time_base.value), kMovieTimeScale,
                                 &movie->time_base};
    error = ForEachHandledTrack(movie, [&](Track track) { return IdleTrack(track, flags, now, results); });
  }
  StoreIfWanted(result_flags, results);
  return import_error ? import_error : error;
}

}  // namespace ferrolink::host
