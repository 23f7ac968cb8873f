// Reading the file through the import's data handler, with 64-bit positions, and finding and walking its
// chunks and lists.
#pragma once

#include <span>

#include "importers/avi/globals.h"

namespace ferrolink::avi {

// Reads at the read position. A read that would end past the file is `ErrEndOfFile`, reads nothing and
// leaves the position; any other read moves it on by `count`, even when the data handler fails.
ResultCode AVIReadAt(EatAVIGlobals& globals, uint32_t count, void* destination);
ResultCode AVIReadFourCC(EatAVIGlobals& globals, FourCharTag& tag);
ResultCode AVIReadLong(EatAVIGlobals& globals, uint32_t& value);

// Reads a record of the file's little-endian numbers.
template <class Record>
ResultCode AVIReadRecord(EatAVIGlobals& globals, Record& record) {
  return AVIReadAt(globals, sizeof record, &record);
}

// Reads `count` bytes at `position` and leaves the read position where it was.
ResultCode AVIReadAside(EatAVIGlobals& globals, Wide64 position, uint32_t count, void* destination);

// Whether `count` bytes from the read position lie in the file; asked before memory is set aside for them.
bool AVIFileHolds(const EatAVIGlobals& globals, uint64_t count);

inline void AVISetPosition(EatAVIGlobals& globals, Wide64 position) { globals.read_position = position; }
inline Wide64 AVIGetPosition(const EatAVIGlobals& globals) { return globals.read_position; }
inline void AVISkip(EatAVIGlobals& globals, int64_t delta) { globals.read_position += delta; }

// Where the chunk at `position` ends. A list spans at least its type, so that the search goes on among the
// chunks of a list whose size was never written.
Wide64 AVIChunkEnd(Wide64 position, FourCharTag id, uint32_t size);

// Leaves the position at the id of the first chunk of that id in [start, start + length); `ErrBadParameter`
// when there is none; a failed read, past the end of the file or of the data that have arrived, is answered.
ResultCode AVIFindChunk(EatAVIGlobals& globals, Wide64 start, uint32_t length, FourCharTag id);
// The same for a list of that type; the position is at its "LIST" id.
ResultCode AVIFindList(EatAVIGlobals& globals, Wide64 start, uint32_t length, FourCharTag type);

// Called with the position at a sub-chunk's data and its size made even; its answer is not used.
using AVIChunkHandler = ResultCode (*)(EatAVIGlobals& globals, uint32_t size, FourCharTag id, Movie movie,
                                       Track track);
struct AVIChunkHandlerEntry {
  FourCharTag id;  // `kAnyChunk` takes every sub-chunk.
  AVIChunkHandler handler;
};

// Walks the list of that type whose 8-byte header ends at the read position, which the list must be
// available for. Leaves the position at the end of the list.
ResultCode AVIWalkList(EatAVIGlobals& globals, Movie movie, Track track, FourCharTag type,
                       std::span<const AVIChunkHandlerEntry> handlers);

}  // namespace ferrolink::avi
