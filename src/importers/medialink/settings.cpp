/*
 * Carries the collected settings over to the linked movie. The link becomes the movie's default
 * reference first; then each collected type is handled once, in one of three ways: plug-in items
 * are matched by key, the no-saving item becomes a movie property, and other types replace the
 * movie's own. A single work block carries items between the two lists. The first failure ends the
 * copying, and what was already copied stays.
 */
#include "importers/medialink/settings.h"

#include <cstring>

#include "frame/guards.h"
#include "importers/medialink/format.h"

namespace ferrolink::medialink {
namespace {

constexpr int32_t kNotFound = -1;

// The index of the first item of that type whose bytes begin with the key; `index` stays when none does.
ResultCode EatEmbedFindKeyedItem(UserData list, FourCharTag type, std::string_view key, Handle work,
                                 int32_t& index) {
  const int16_t count = CountUserDataItems(list, type);
  // Items are numbered from 1, which leaves -1 free to mean that none was found.
  for (int32_t item = 1; item <= count; ++item) {
    if (const ResultCode error = ReadUserDataItem(list, work, type, item)) return error;
    // The size is compared first so that a short item is not read past its end: "movie" has 5
    // bytes and cannot hold the 8 of "movieid=".
    if (MovableBlockSize(work) >= key.size() && std::memcmp(*work, key.data(), key.size()) == 0) {
      index = item;
      return ResultOK;
    }
  }
  return ResultOK;
}

// The first item that begins with each key replaces the movie's first with that key, or joins them.
ResultCode CopyPlugInItems(const EatEmbedGlobals& globals, UserData movie_data, Handle work) {
  for (const std::string_view key : {kMovieNameKey, kMovieIDKey}) {
    int32_t collected = kNotFound, existing = kNotFound;
    if (const ResultCode error =
            EatEmbedFindKeyedItem(globals.collected, kPlugInItem, key, work, collected)) {
      return error;
    }
    if (collected == kNotFound) continue;
    if (const ResultCode error = EatEmbedFindKeyedItem(movie_data, kPlugInItem, key, work, existing)) {
      return error;
    }
    // The search of the movie's list used the same block, so the collected item has to be read
    // again.
    if (const ResultCode error = ReadUserDataItem(globals.collected, work, kPlugInItem, collected)) {
      return error;
    }
    // Writing takes a bare pointer into the block, which must not move during the call.
    const BlockLock lock(work);
    const ResultCode error =
        existing == kNotFound
            ? AddUserDataItem(movie_data, work, kPlugInItem)
            : WriteUserDataItem(movie_data, *work, MovableBlockSize(work), kPlugInItem, existing);
    if (error) return error;
  }
  return ResultOK;
}

// The collected item takes the place of all the movie's items of its type.
ResultCode ReplaceItems(const EatEmbedGlobals& globals, UserData movie_data, FourCharTag type, Handle work) {
  // Read before anything is removed, so a failure here leaves the movie's items whole. Only the
  // first collected item of the type is carried over.
  if (const ResultCode error = ReadUserDataItem(globals.collected, work, type, 1)) return error;
  // Removal goes from the last item down, the count being its index. A failed removal must end the
  // loop, as the count would never reach zero.
  for (int16_t count; (count = CountUserDataItems(movie_data, type)) != 0;) {
    if (RemoveUserDataItem(movie_data, type, count)) break;
  }
  if (type == kLoopItem && globals.loop_off) return ResultOK;
  return AddUserDataItem(movie_data, work, type);
}

ResultCode CopyItems(const EatEmbedGlobals& globals, UserData movie_data, Handle work) {
  for (FourCharTag type = NextUserDataType(globals.collected, 0); type;
       type = NextUserDataType(globals.collected, type)) {
    ResultCode error = ResultOK;
    if (type == kPlugInItem) {
      error = CopyPlugInItems(globals, movie_data, work);
    } else if (type == kNoSavingItem) {
      // The item exists only if the link asked for no saving, so its value need not be read.
      error = MovieProperty(kMovieNoSavingProperty, globals.linked_movie, 1);
    } else {
      error = ReplaceItems(globals, movie_data, type, work);
    }
    if (error) return error;
  }
  return ResultOK;
}

}  // namespace

ResultCode EatEmbedSetSettings(const EatEmbedGlobals& globals) {
  const UserData movie_data = MovieUserData(globals.linked_movie);
  if (!movie_data) return ResultOK;
  OwnedBlock work(NewMovableBlock(0));
  if (!work) return LastMemoryError();
  if (const ResultCode error =
          SetMovieDefaultReference(globals.linked_movie, globals.link, globals.link_type)) {
    return error;
  }
  if (const ResultCode error = CopyItems(globals, movie_data, work.Get())) return error;
  // Last, because the writes above would otherwise leave the movie marked as changed.
  ClearMovieChangedFlag(globals.linked_movie);
  return ResultOK;
}

}  // namespace ferrolink::medialink
