// A media's life, its time scale and its atoms.
#include "host/memory/memory.h"
#include "host/movies/playback.h"
#include "host/movies/records.h"
#include "host/registry/registry.h"
#include "host/text/counted_text.h"

namespace ferrolink::host {
namespace {

// Null when the track cannot have this media.
std::unique_ptr<MediaRecord> MakeMedia(Track track, FourCharTag type, int32_t time_scale) {
  // A track holds one media at a time, so the old one must be destroyed before another is made.
  if (!Given(track && !track->media, time_scale > 0)) return nullptr;
  if (ReportMovieStatus(BeginAllocation() ? ResultOK : ErrOutOfMemory)) return nullptr;
  return std::make_unique<MediaRecord>(
      MediaRecord{track, type, time_scale, SampleTable(type == kSoundMediaType)});
}

// The track owns the media before the handler opens, so the handler can already reach it through
// the track. The answer is read from the track again at the end, which makes it null after a
// failure.
Media Install(std::unique_ptr<MediaRecord> media) {
  const Track track = media->track;
  track->media = std::move(media);
  ResultCode error = OpenMediaHandler(track->media.get());
  if (!error && IsLinkedToOthers(track)) error = AnnounceTrackReferences(track->movie);
  // This also closes a handler that did open when only the announcement failed.
  if (error) DestroyTrackMedia(track->media.get());
  track->movie->changed = true;
  // `DestroyTrackMedia` reports a status of its own, so the error that led to it has to be
  // reported afterwards or it would be lost.
  ReportMovieStatus(error);
  return track->media.get();
}

bool IsAtomContainer(std::span<const uint8_t> atoms) {
  return HoldsAtomContainer(atoms.data(), atoms.size());
}

// Takes its own copy of the atoms, since allocating may move them.
ResultCode CopyAtoms(std::span<const uint8_t> atoms, AtomContainer* copy) {
  // No atoms still give the caller a valid, empty container to read and dispose of, not a null
  // one.
  if (atoms.empty()) return CreateAtomContainer(copy);
  *copy = BlockOf(std::vector(atoms.begin(), atoms.end())).release();
  return *copy ? ResultOK : ErrOutOfMemory;
}

}  // namespace

Media CreateTrackMedia(Track track, FourCharTag media_type, int32_t time_scale, Handle reference,
                       FourCharTag reference_type) {
  std::unique_ptr<MediaRecord> media = MakeMedia(track, media_type, time_scale);
  if (!media) return nullptr;
  // A media that only takes up time has no data, so a reference that leads nowhere fails only a read.
  media->location_error = LocateData(reference, reference_type, media->location);
  return Install(std::move(media));
}

Media NewHeldMedia(Track track, FourCharTag type, int32_t time_scale,
                   std::span<const uint8_t> property_atoms) {
  if (!Given(property_atoms.empty() || IsAtomContainer(property_atoms))) return nullptr;
  // The copy is made before `MakeMedia`, which calls `BeginAllocation`. That may move or purge the
  // block that the span looks into.
  std::vector<uint8_t> properties(property_atoms.begin(), property_atoms.end());
  std::unique_ptr<MediaRecord> media = MakeMedia(track, type, time_scale);
  if (!media) return nullptr;
  // An engaged but empty `held_data` sets this media apart from one whose data is found through a
  // reference. It and the atoms must be in place before `Install` opens the handler.
  media->held_data.emplace();
  media->property_atoms = std::move(properties);
  return Install(std::move(media));
}

void DestroyTrackMedia(Media media) {
  if (!Given(media)) return;
  const Track track = media->track;
  // The handlers that drive this one must have let go of it before it closes.
  std::unique_ptr<MediaRecord> leaving = std::move(track->media);
  // The track no longer has the media at this point, so the announcement leaves it out. An error
  // does not stop the rest of the teardown and is only reported at the end.
  const ResultCode error = IsLinkedToOthers(track) ? AnnounceTrackReferences(track->movie) : ResultOK;
  // The handler closes while `leaving` still keeps the record alive. The rest of the record goes
  // when the function returns.
  leaving->handler.reset();
  track->edits = {};
  track->settings.flags = 0;
  track->movie->changed = true;
  ReportMovieStatus(error);
}

FourCharTag MediaType(Media media) { return media->type; }
int32_t MediaTimeScale(Media media) { return Given(media) ? media->time_scale : 0; }

void ChangeMediaTimeScale(Media media, int32_t time_scale) {
  // Sample durations are counted in this scale, so it can change only while there are no samples.
  if (Given(media && media->samples.SampleCount() == 0, time_scale > 0)) media->time_scale = time_scale;
}

ComponentInstance MediaHandlerInstance(Media media) { return Given(media) ? media->handler.get() : nullptr; }

void MediaHandlerType(Media media, FourCharTag* media_type, uint8_t* name, FourCharTag* manufacturer) {
  // Without a handler the outputs are still filled in, with a default manufacturer and an empty
  // name.
  const Registration* handler = RegistrationOf(MediaHandlerInstance(media));
  StoreIfWanted(media_type, media ? media->type : 0);
  StoreIfWanted(manufacturer, handler ? handler->description.manufacturer : kKorvaneVendor);
  if (name) StoreCountedText(handler ? handler->name : "", name);
}

ResultCode ReadMediaPropertyAtoms(Media media, AtomContainer* properties) {
  // The output is cleared before the checks, so a caller who ignores the error finds null and not
  // a stale handle.
  StoreIfWanted(properties, nullptr);
  if (!Given(media, properties)) return ErrBadParameter;
  return ReportMovieStatus(CopyAtoms(media->property_atoms, properties));
}

ResultCode MediaInputMap(Media media, AtomContainer* input_map) {
  StoreIfWanted(input_map, nullptr);
  if (!Given(media, input_map)) return ErrBadParameter;
  return ReportMovieStatus(CopyAtoms(BytesOf(media->input_map.get()), input_map));
}

ResultCode SetMediaPropertyAtoms(Media media, std::span<const uint8_t> atoms) {
  if (!IsAtomContainer(atoms)) return ErrMalformedAtom;
  // The span must not look into `property_atoms` itself, because `assign` needs a range from
  // outside the vector. The new atoms stay even if the handler then answers an error.
  media->property_atoms.assign(atoms.begin(), atoms.end());
  return media->handler ? Call(media->handler.get(), MediaHandlerCalls::kNotePropertyAtomChange) : ResultOK;
}

ResultCode SetMediaInputMap(Media media, std::span<const uint8_t> atoms) {
  if (!IsAtomContainer(atoms)) return ErrMalformedAtom;
  UniqueBlock<> map;
  if (const ResultCode error = CopyAtoms(atoms, Out(map))) return error;
  media->input_map.swap(map);  // The old one stays until the handler has the new.
  if (const ComponentInstance handler = media->handler.get()) {
    // On an error the media keeps the new map, the old one is freed on return, and the linked
    // tracks are not told.
    if (const ResultCode error = Call(handler, MediaHandlerCalls::kSetInputMap, media->input_map.get()))
      return error;
  }
  return AnnounceTrackReferences(media->track->movie);
}

}  // namespace ferrolink::host
