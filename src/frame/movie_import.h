// The steps that the movie importers have in common.
#pragma once

#include "frame/component_calls.h"

namespace ferrolink {

// Gives `handler` the reference and the hints of a check, which wants only the start of the data. The handler
// is yet to be opened for reading, and is the caller's to release even after a failure.
ResultCode OpenDataHandlerForCheck(Handle reference, FourCharTag type, ComponentInstance& handler);

// Tells a movie, for the length of a scope, that an idle call is changing it.
class MovieChangeScope {
 public:
  explicit MovieChangeScope(Movie movie)
      : movie_(MovieProperty(kMovieBeingChangedProperty, movie, 1) ? nullptr : movie) {}
  MovieChangeScope(const MovieChangeScope&) = delete;
  MovieChangeScope& operator=(const MovieChangeScope&) = delete;
  ~MovieChangeScope() {
    if (movie_) MovieProperty(kMovieBeingChangedProperty, movie_, 0);
  }

 private:
  Movie movie_;
};

// Sends the movie `kActionMovieChanged`.
ResultCode AnnounceMovieChange(Movie movie);

// Forgets the track that stood for the time not yet loaded, and destroys it unless the movie's owner has.
// That does not count as a change to the movie.
void RemovePlaceholderTrack(Movie movie, Track& placeholder);

// The answer to RemainingImportTime: how long `remaining` takes at the pace at which `gained` has been loaded
// since `start_tick`. Both are in one time scale.
TimeStampRecord EstimateImportTime(uint32_t start_tick, TimeValue gained, TimeValue remaining);

}  // namespace ferrolink
