// The order of an import, and the clean-up that every way out of one runs.
#pragma once

#include "importers/avi/globals.h"

namespace ferrolink::avi {

struct ImportRequest {
  Handle reference;
  FourCharTag reference_type;
  Movie movie;
  Track* used;       // Or null.
  TimeValue time;    // Where the file's time begins in the movie.
  TimeValue* added;  // Or null.
  uint32_t flags;    // `MovieImportFlags`
};

// Makes the tracks, media and samples of the file in the movie. With result flag `kImportNeedsIdles` the
// storage keeps the data handler and the walk for the idle calls.
ResultCode AVIImport(EatAVIGlobals& globals, const ImportRequest& request, uint32_t& result_flags);

// Places the media time that the tracks have gained since `video_before` and `sound_before`; answers whether
// there was any.
bool AVIPlaceNewMediaTime(EatAVIGlobals& globals, TimeValue video_before, TimeValue sound_before);

// Destroys the movie's tracks that have no media and, with `own_tracks`, the importer's tracks whose media
// are empty.
void AVIDisposeEmptyTracks(EatAVIGlobals& globals, bool own_tracks);

// Lets go of the data handler, the descriptions, the reference copy and the placeholder track.
void AVICleanup(EatAVIGlobals& globals);

// Cleans up and forgets the movie, whose tracks the importer no longer touches.
void AVIEndImport(EatAVIGlobals& globals);

// The shorter of the durations of the video and the sound track, a missing track not counting.
TimeValue AVIMaxLoadedTime(const EatAVIGlobals& globals);

// Why an import that found no sample is no empty success: `ErrEndOfFile` for a file cut short, whose data
// are lost, as its sizes or a chunk that it cuts tell, and `ErrBadParameter` for stream data in the movie
// list that no stream of the header list took, as a header whose sizes were damaged leaves it. `ResultOK`
// otherwise.
ResultCode AVIWhyNothingTaken(EatAVIGlobals& globals);

// Whether the movie list and what the import reads after it have arrived: the index and the texts whole, and
// of every other chunk of the RIFF data its header, which tells its kind and where the next chunk begins.
// Until then an index or texts may still come.
bool AVITrailHasArrived(EatAVIGlobals& globals);

// The media duration of a track, 0 for none.
TimeValue AVIMediaDurationOf(Track track);

}  // namespace ferrolink::avi
