/*
 * Makes and closes movies, answers questions about them, and keeps what components and programs
 * store in them. A movie owns its tracks and unfinished imports, and the pointers handed out here
 * stay owned by it. Outcomes go through a single status shared by all movies, which the next
 * report overwrites.
 */
#include "host/movies/movies.h"

#include <algorithm>

#include "host/memory/memory.h"
#include "host/movies/records.h"

namespace ferrolink::host {
namespace {

ResultCode last_movie_error = ResultOK;

}  // namespace

// A success overwrites an earlier error too, so the status has to be read before the next call
// that reports.
ResultCode ReportMovieStatus(ResultCode status) { return last_movie_error = status; }
ResultCode LastMovieError() { return last_movie_error; }

UniqueMovie NewMovie() { return UniqueMovie(new MovieRecord); }

void DisposeMovie(Movie movie) {
  if (!movie) return;
  // Importers and handlers use the movie as they close.
  while (!movie->imports.empty()) {
    // The importer closes while its entry is still in the list, and the entry goes only
    // afterwards. Imports end from last to first, and all of them before the media handlers close
    // and the record is deleted.
    movie->imports.back().importer.reset();
    movie->imports.pop_back();
  }
  CloseMediaHandlers(movie);
  delete movie;
}

bool IsMovieActive(Movie movie) { return Given(movie) && movie->active; }
TimeBase MovieTimeBase(Movie movie) { return Given(movie) ? &movie->time_base : nullptr; }
int32_t MovieTimeScale(Movie movie) { return Given(movie) ? kMovieTimeScale : 0; }
UserData MovieUserData(Movie movie) { return Given(movie) ? &movie->user_data : nullptr; }
bool MovieChangedFlag(Movie movie) { return Given(movie) && movie->changed; }

void ClearMovieChangedFlag(Movie movie) {
  if (Given(movie)) movie->changed = false;
}

TimeValue MovieDuration(Movie movie) {
  if (!Given(movie)) return 0;
  TimeValue duration = 0;
  // The longest track decides, and a movie without tracks lasts 0.
  for (const auto& track : movie->tracks) duration = std::max(duration, track->edits.Duration());
  return duration;
}

TimeValue MovieTimeRecord(Movie movie, TimeStampRecord* time) {
  return ReadTimeBaseTime(MovieTimeBase(movie), kMovieTimeScale, time);
}

int32_t CountMovieTracks(Movie movie) {
  return Given(movie) ? static_cast<int32_t>(movie->tracks.size()) : 0;
}

Track MovieTrackAt(Movie movie, int32_t index) {
  // Indexes start at 1, so index 1 reads element 0. A null movie counts 0 tracks, which puts any
  // index out of range before the movie is read.
  return Given(index >= 1 && index <= CountMovieTracks(movie)) ? movie->tracks[index - 1].get() : nullptr;
}

// The answer is a snapshot, so a caller may add or remove tracks while walking it. The pointers do
// not own the tracks and are dead once a track is gone.
std::vector<Track> MovieTracks(Movie movie) {
  std::vector<Track> tracks;
  tracks.reserve(movie->tracks.size());
  for (const auto& track : movie->tracks) tracks.push_back(track.get());
  return tracks;
}

ResultCode SetMovieDefaultReference(Movie movie, Handle reference, FourCharTag type) {
  if (!Given(movie, reference)) return ErrBadParameter;
  if (!BeginAllocation()) return ReportMovieStatus(ErrOutOfMemory);
  // The bytes are looked up only after `BeginAllocation`, which may move the block. A span taken
  // earlier could point at freed memory.
  const std::span<const uint8_t> bytes = BytesOf(reference);
  movie->default_reference = {type, {bytes.begin(), bytes.end()}};
  return ResultOK;
}

const StoredReference& MovieDefaultReference(Movie movie) { return movie->default_reference; }

ResultCode MovieProperty(FourCharTag property, Movie movie, Slot value) {
  if (!Given(movie)) return ErrBadParameter;
  movie->properties[property] = value;
  return ResultOK;
}

Slot MoviePropertyValue(Movie movie, FourCharTag property) {
  // `find` is used because `operator[]` would add an entry for each property that is merely asked
  // about.
  const auto found = movie->properties.find(property);
  return found == movie->properties.end() ? 0 : found->second;
}

ResultCode CopyMovieColorTable(Movie movie, PaletteHandle* table) {
  if (!Given(movie, table)) return ErrBadParameter;
  *table = nullptr;
  // A movie without a color table is no error, so a caller must test the handle as well as the
  // result.
  if (movie->color_table.empty()) return ResultOK;
  *table = HandleOf<PaletteRecord>(BlockOf(movie->color_table).release());
  return ReportMovieStatus(*table ? ResultOK : ErrOutOfMemory);
}

// The actions that components send are news for the program that shows the movie.
ResultCode ExecuteWiredActions(Movie movie, uint32_t, AtomContainer actions) {
  if (!Given(movie, actions)) return ErrBadParameter;
  const int count = CountChildAtoms(actions, kRootAtom, kActionAtom);
  for (int index = 1; index <= count; ++index) {
    const AtomRef action = LocateChildAtomByIndex(actions, kRootAtom, kActionAtom, index, nullptr);
    const AtomRef which = LocateChildAtomByIndex(actions, action, kActionCodeAtom, 1, nullptr);
    uint8_t code[sizeof(uint32_t)];
    // Actions are passed on one by one, so those before a faulty one have already reached the
    // observer when the error is returned.
    if (which == kNoAtom) return ReportMovieStatus(ErrAtomNotFound);
    if (const ResultCode error = CopyAtomBytes(actions, which, false, sizeof code, code, nullptr)) {
      return ReportMovieStatus(error);
    }
    // The code is stored with its highest byte first: bytes 0, 0, 1, 2 give 258.
    if (movie->action_observer) movie->action_observer(LoadBig32(code));
  }
  return ReportMovieStatus(ResultOK);
}

void ObserveMovieActions(Movie movie, std::function<void(uint32_t)> observer) {
  // This replaces the earlier observer, and an empty function turns observing off. An observer
  // must not call this for its own movie, as that would replace the function while it runs.
  movie->action_observer = std::move(observer);
}

}  // namespace ferrolink::host
