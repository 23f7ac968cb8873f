/*
 * Composes tween atoms in memory and writes them into movies as tracks that can drive other
 * tracks. Apart from sequence tweens, which name one of their children instead, each tween gets a
 * kind and data beside its options. Numbers are put in big-endian order here, while values handed
 * in as bytes must already be stored that way. The tween track has to exist before another track
 * is tied to it.
 */
#include "host/tweens/builder.h"

#include "host/movies/playback.h"

namespace ferrolink::host {
namespace {

// ListTween gives its values this type and also names it in the list's type option, so the two
// cannot drift apart.
constexpr FourCharTag kListValueAtom = "valu"_tag;

StoredAtom TweenWithData(uint32_t id, uint32_t kind, const StoredAtom& data,
                         std::vector<StoredAtom> children = {}) {
  children.push_back(TweenOption(kTweenKindAtom, kind));
  children.push_back(data);
  return Parent(kTweenAtom, id, children);
}

// The media takes the movie's time scale, so durations and the start count the same units. Samples
// of 600 and 300 are placed as one stretch of 900 at normal rate. An error leaves the track half
// filled, for the caller to destroy.
ResultCode FillTweenTrack(Track track, const std::vector<TweenSample>& samples, TimeValue start) {
  const Media media = NewHeldMedia(track, kTweenMediaType, MovieTimeScale(TrackOwnerMovie(track)));
  if (!media) return LastMovieError();
  for (const auto& [data, duration, compression] : samples) {
    const AtomSampleDescRecord description = {
        .size = sizeof description, .format = kTweenMediaType, .compression = compression};
    const std::span bytes(reinterpret_cast<const uint8_t*>(&description), sizeof description);
    if (const ResultCode error = AddHeldSample(media, data, duration, bytes)) return error;
  }
  return PlaceMediaInTrack(track, start, 0, MediaDuration(media), kFixedOne);
}

ResultCode InsertInput(AtomContainer map, int32_t index, const TweenInput& input) {
  AtomRef atom = kNoAtom;
  ResultCode error = InsertChildAtom(map, kRootAtom, kInputAtom, index, kAfterLastAtom, 0, nullptr, &atom);
  for (const auto& [type, value] : {std::pair{kInputTypeAtom, input.type},
                                    {kInputObjectAtom, input.object},
                                    {kInputTweenAtom, input.tween}}) {
    const uint32_t stored = Swap32(value);
    // After a failure the loop runs on but inserts nothing, so the first error is the one
    // returned.
    if (!error) error = InsertChildAtom(map, atom, type, 1, kAfterLastAtom, sizeof stored, &stored, nullptr);
  }
  return error;
}

}  // namespace

StoredAtom Tween(uint32_t id, uint32_t kind, const std::vector<uint8_t>& data,
                 const std::vector<StoredAtom>& options) {
  return TweenWithData(id, kind, Leaf(kTweenDataAtom, 1, data), options);
}

StoredAtom TweenBetween(uint32_t id, TweenValueType type, std::vector<uint8_t> start,
                        const std::vector<uint8_t>& end, const std::vector<StoredAtom>& options) {
  // LinearTween expects the end right behind the start, both of one size: two 16-bit integers make
  // 4 bytes.
  start.insert(start.end(), end.begin(), end.end());
  return Tween(id, type, start, options);
}

StoredAtom ListTween(uint32_t id, TweenValueType type, const std::vector<std::vector<uint8_t>>& values) {
  std::vector children = {TweenOption(kListAtomTypeAtom, kListValueAtom),
                          TweenOption(kListValueTypeAtom, type)};
  uint32_t value_id = 0;
  for (const auto& value : values) children.push_back(Leaf(kListValueAtom, ++value_id, value));
  return TweenWithData(id, kListTween, Parent(kTweenDataAtom, 1, children));
}

StoredAtom MultiMatrixTween(uint32_t id, const std::vector<StoredAtom>& tweens) {
  return TweenWithData(id, kMultiMatrixTween, Parent(kTweenDataAtom, 1, tweens));
}

StoredAtom SpinTween(uint32_t id, Fixed16 start, Fixed16 turns) {
  return Tween(id, kSpinTween, BigEndian32({start, turns}));
}

StoredAtom PolygonTween(uint32_t id, const TweenFigure& source, const TweenFigure& start,
                        const TweenFigure& end) {
  std::vector<int64_t> words;
  for (const TweenFigure& figure : {source, start, end}) {
    words.push_back(std::ssize(figure));
    // A figure is its point count, then x and y of each point: 1 + 4 * 2 = 9 words, or 27 for all
    // three.
    for (const auto& [x, y] : figure) words.insert(words.end(), {x, y});
  }
  return Tween(id, kPolygonTween, BigEndian32(words));
}

StoredAtom SequenceTween(uint32_t id, uint32_t child_id, std::vector<StoredAtom> children) {
  // The runner follows this entry only when the tween has no kind atom, so none is added. The
  // children must include a tween with `child_id`, or preparing it ends in ErrAtomNotFound.
  children.push_back(Leaf(kTweenSequenceAtom, 1, BigEndian32({0, child_id, 0})));
  return Parent(kTweenAtom, id, children);
}

StoredAtom TweenOption(FourCharTag type, int64_t value) { return Leaf(type, 1, BigEndian32({value})); }

Track NewTweenTrack(Movie movie, const std::vector<TweenSample>& samples, TimeValue start) {
  const Track track = CreateMovieTrack(movie, 0, 0, 0);
  // A track that could not be made is returned here too, as the null that reports failure.
  if (!track || FillTweenTrack(track, samples, start) == ResultOK) return track;
  DestroyMovieTrack(track);
  return nullptr;
}

ResultCode DriveTrack(Track driven, Track tweens, const std::vector<TweenInput>& inputs) {
  UniqueAtomContainer map;
  if (const ResultCode error = MediaInputMap(TrackMedia(driven), Out(map))) return error;
  for (const TweenInput& input : inputs) {
    // Each input gets a reference of its own, even to the same track, because the input atom is
    // numbered by the newest reference. With two there already, the next input is number 3.
    if (const ResultCode error = AddTrackReference(driven, kInputSourceReference, tweens)) return error;
    const int32_t index = CountTrackReferences(driven, kInputSourceReference);
    if (const ResultCode error = InsertInput(map.get(), index, input)) return error;
  }
  return SetMediaInputMap(TrackMedia(driven), BytesOf(map.get()));
}

}  // namespace ferrolink::host
