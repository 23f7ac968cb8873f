// Making, opening and reading movies: what the services leave to the programs over the host. Unlike the
// services, these take no null movie, track or media.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/movies/edit_list.h"
#include "host/movies/sample_table.h"
#include "host/owners.h"

namespace ferrolink::host {

// ---- Making and opening

// Ends its import and closes its media handlers. Null is let be.
void DisposeMovie(Movie movie);
using UniqueMovie = Unique<Movie, DisposeMovie>;

// Empty, active, and standing at time 0.
UniqueMovie NewMovie();

// `OpenMovieFromReference` for a file. With `kOpenWithIdles`, `IdleMovie` carries the import on.
ResultCode OpenMovieFile(const std::filesystem::path& path, UniqueMovie& movie, uint16_t flags = kOpenActive);

// For one who calls an importer directly: the movie that was last opened with `kOpenAsLinked`, or null.
UniqueMovie TakeLinkedMovie();

// A media whose sample data the host holds. Its handler finds the property atoms when it is initialised.
// Null on failure, which `LastMovieError` tells.
Media NewHeldMedia(Track track, FourCharTag type, int32_t time_scale,
                   std::span<const uint8_t> property_atoms = {});

// Appends a copy of a sample to such a media. `PlaceMediaInTrack` then makes it play.
ResultCode AddHeldSample(Media media, std::span<const uint8_t> data, TimeValue duration,
                         std::span<const uint8_t> description, uint16_t flags = 0);

// ---- Reading

struct TrackSettings {
  Fixed16 width = 0;
  Fixed16 height = 0;
  Fixed8 volume = 0;
  bool enabled = true;
  uint32_t flags = 0;  // `TrackFlags`
  Matrix3x3 matrix = kIdentityMatrix;
};

std::vector<Track> MovieTracks(Movie movie);
const TrackSettings& SettingsOf(Track track);
std::span<const Edit> TrackEdits(Track track);
FourCharTag MediaType(Media media);
const SampleTable& MediaSamples(Media media);

// The fixed fields of a media's first description; zeros where it has none.
template <class Record>
Record FirstDescription(Media media) {
  const std::span<const uint8_t> bytes = MediaSamples(media).Description(1);
  Record record = {};
  CopyBytes(bytes.data(), &record, std::min(bytes.size(), sizeof record));
  return record;
}

// The data of a run of the media, or of a part of one. `ErrEndOfFile` unless the file holds them all.
ResultCode ReadSampleData(Media media, const SampleRun& run, std::vector<uint8_t>& data);

// The data of the first extension of that type; empty when there is none.
std::span<const uint8_t> SoundDescriptionExtension(std::span<const uint8_t> description, FourCharTag type);

// Both answer nothing when there is no such item; the second, in UTF-8, also when it was not added as text.
std::optional<std::vector<uint8_t>> UserDataBytes(UserData list, FourCharTag type, int32_t index = 1);
std::optional<std::string> UserDataText(UserData list, FourCharTag type, int32_t index = 1);

// ---- What components tell a movie

struct StoredReference {
  FourCharTag type = 0;
  std::vector<uint8_t> bytes;
};

const StoredReference& MovieDefaultReference(Movie movie);

// 0 until it is set.
Slot MoviePropertyValue(Movie movie, FourCharTag property);

// Called with the code of each wired action that the movie is sent, such as `kActionMovieChanged`.
void ObserveMovieActions(Movie movie, std::function<void(uint32_t code)> observer);

}  // namespace ferrolink::host
