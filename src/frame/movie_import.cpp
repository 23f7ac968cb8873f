#include "frame/movie_import.h"

#include <algorithm>

#include "frame/guards.h"

namespace ferrolink {
namespace {

constexpr Wide64 kUnknownTime = INT32_MAX;

bool MovieHasTrack(Movie movie, Track track) {
  for (int32_t index = CountMovieTracks(movie); index > 0; --index) {
    if (MovieTrackAt(movie, index) == track) return true;
  }
  return false;
}

}  // namespace

ResultCode OpenDataHandlerForCheck(Handle reference, FourCharTag type, ComponentInstance& handler) {
  constexpr uint32_t kHintFlags = 1;
  constexpr uint32_t kHintPriority = 30;
  constexpr int32_t kHintScale = 600;
  const Component component = FindDataHandler(reference, type, kDataHandlerCanRead);
  if (component == Component::kNone) return ErrNoDataHandler;
  if (const ResultCode error = OpenComponentChecked(component, &handler)) return error;
  if (const ResultCode error = DataHandlerAssignReference(handler, reference)) return error;
  DataHandlerAssignTimeHints(handler, kHintFlags, kHintPriority, kHintScale, 0, INT32_MAX);
  return ResultOK;
}

ResultCode AnnounceMovieChange(Movie movie) {
  AtomContainer actions = nullptr;
  if (const ResultCode error = CreateAtomContainer(&actions)) return error;
  const AtScopeEnd destroy([&] { DestroyAtomContainer(actions); });

  const uint32_t code = Swap32(kActionMovieChanged);
  AtomRef action = kNoAtom;
  ResultCode error = InsertChildAtom(actions, kRootAtom, kActionAtom, 1, 0, 0, nullptr, &action);
  if (!error) error = InsertChildAtom(actions, action, kActionCodeAtom, 1, 0, sizeof code, &code, nullptr);
  return error ? error : ExecuteWiredActions(movie, 0, actions);
}

void RemovePlaceholderTrack(Movie movie, Track& placeholder) {
  const Track track = std::exchange(placeholder, nullptr);
  if (!track || !MovieHasTrack(movie, track)) return;
  const bool was_changed = MovieChangedFlag(movie);
  DestroyMovieTrack(track);
  if (!was_changed) ClearMovieChangedFlag(movie);
}

TimeStampRecord EstimateImportTime(uint32_t start_tick, TimeValue gained, TimeValue remaining) {
  const auto elapsed = static_cast<int32_t>(EventTickCount() - start_tick);
  Wide64 ticks = kUnknownTime;
  if (elapsed > 0 && gained > 0) {
    ticks = std::max(remaining, 0);  // A file may be longer than it promised.
    ScaleWide(&ticks, elapsed, gained);
  }
  return {.value = std::min(ticks, kUnknownTime), .scale = kTicksPerSecond};
}

}  // namespace ferrolink
