// What a movie is made of. Only the files of this folder look inside.
#pragma once

#include <map>

#include "host/data/data_source.h"
#include "host/movies/movies.h"
#include "host/time/time_base.h"

namespace ferrolink {

struct UserDataRecord {
  struct Item {
    std::vector<uint8_t> bytes;
    bool is_text = false;  // In the host's 8-bit character set.
  };

  std::map<FourCharTag, std::vector<Item>> items;  // No list is empty.
};

struct MediaRecord {
  Track track;
  FourCharTag type;
  int32_t time_scale;
  host::SampleTable samples;

  // The sample data are held here, or lie at the location, or cannot be had for that reason.
  std::optional<std::vector<uint8_t>> held_data;
  host::DataLocation location;
  ResultCode location_error = ResultOK;
  host::DataSource source;  // Opened by the first read.

  std::vector<uint8_t> property_atoms;
  host::UniqueBlock<> input_map;
  TimeValue segment_duration = 0;  // What the handler was last told of the movie's.
  host::UniqueInstance handler;    // Last, so that it closes while the rest is there.
};

struct TrackRecord {
  Movie movie;
  host::TrackSettings settings;
  host::EditList edits;
  std::map<FourCharTag, std::vector<Track>> references;
  std::unique_ptr<MediaRecord> media;
};

// An importer that wants idle calls, and what it was given.
struct UnfinishedImport {
  host::UniqueBlock<> reference;
  host::UniqueMovie
      replaced_movie;  // For a link: the movie in whose place the linked one went to the caller.
  host::UniqueInstance importer;
};

struct MovieRecord {
  std::vector<std::unique_ptr<TrackRecord>> tracks;
  UserDataRecord user_data;
  host::StoredReference default_reference;
  std::map<FourCharTag, Slot> properties;
  std::function<void(uint32_t)> action_observer;
  bool changed = false;

  bool active = true;
  TimeBaseRecord time_base = {.scale = host::kMovieTimeScale};
  Fixed16 time_fraction = 0;
  GraphicsPort port = nullptr;
  GraphicsDevice device = nullptr;
  std::vector<uint8_t> color_table;

  // The movie's own import, then those of the links that led to it, the nearest first.
  std::vector<UnfinishedImport> imports;
  std::optional<size_t> idling_import;
};

}  // namespace ferrolink

namespace ferrolink::host {

// Every service ends here, for `LastMovieError`. Answers its argument.
ResultCode ReportMovieStatus(ResultCode status);

// Reports success, or `ErrBadParameter` when the arguments are not all there.
template <class... Pointers>
bool Given(Pointers... pointers) {
  return !ReportMovieStatus((pointers && ...) ? ResultOK : ErrBadParameter);
}

template <class Value>
void StoreIfWanted(Value* destination, std::type_identity_t<Value> value) {
  if (destination) *destination = value;
}

// ---- Between a movie and its media handlers

inline ComponentInstance HandlerOf(Track track) {
  return track->media ? track->media->handler.get() : nullptr;
}

// Succeeds without a handler for a type that has none.
ResultCode OpenMediaHandler(Media media);
void CloseMediaHandlers(Movie movie);
// Has every handler find the tracks that it drives, or is driven by, anew.
ResultCode AnnounceTrackReferences(Movie movie);
bool IsLinkedToOthers(Track track);
void AnnounceActiveState(Track track);

// ---- Between a movie and its importers

ResultCode IdleImports(Movie movie);
// In the order in which to try them.
std::vector<Component> FindMovieImporters(Handle reference, FourCharTag type, const DataLocation& location);

}  // namespace ferrolink::host
