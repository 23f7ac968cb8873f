// How the chunks of the `movi` list become sample references, and the three ways of finding them: the
// `idx1` index, the OpenDML index, and a scan of the list.
#pragma once

#include "importers/avi/globals.h"

namespace ferrolink::avi {

struct AVIChunkRecord {
  FourCharTag id;
  uint32_t flags;   // `kIndexKeyFrame`
  Wide64 position;  // Of the chunk's id; the data begin 8 bytes later.
  uint32_t size;
};

// Adds what the chunk means to the video and sound media: a frame lasting `count` frames, a palette
// change, or runs of sound. Chunks of other streams add nothing.
ResultCode AVIAddChunkSamples(EatAVIGlobals& globals, const AVIChunkRecord& chunk, int32_t count);

// Takes the chunks in file order. A video frame waits for the empty video chunks that follow it, whatever
// lies between, and lasts one frame longer for each; `AVIEndChunks` adds the frame still waiting.
ResultCode AVITakeChunk(EatAVIGlobals& globals, const AVIChunkRecord& chunk);
ResultCode AVIEndChunks(EatAVIGlobals& globals);

// Leaves the read position at the `idx1` chunk of the RIFF data, when the file holds every entry that a read
// of that chunk takes. An index that the end of the file cuts short answers `ErrEndOfFile`: the entries it
// still holds would leave out every chunk after them, while a scan of the movie list finds each chunk that
// the file holds whole.
ResultCode AVIFindWholeIndex(EatAVIGlobals& globals);

// Reads the `idx1` chunk at the read position.
ResultCode AVIReadIdx1(EatAVIGlobals& globals);

// Adds the OpenDML pairs of the sound stream, then those of the video stream.
ResultCode AVIAddOpenDMLSamples(EatAVIGlobals& globals);

// Checks the header of a `movi` or `rec ` list at `list`, and gives its size, cut to the file.
ResultCode AVIReadMoviHeader(EatAVIGlobals& globals, Wide64 list, uint32_t& size);

// Reads a chunk header at the read position and, for a frame of the video stream, whether it is a key
// frame, which moves the position further.
ResultCode AVIReadChunkHeader(EatAVIGlobals& globals, AVIChunkRecord& chunk);

// Takes every chunk of the list whose "LIST" id is at `list`, and of the lists within it.
ResultCode AVIScanMovi(EatAVIGlobals& globals, Wide64 list);

// How deep `rec ` lists may nest in the movie list.
inline constexpr int kMaxListNesting = 8;

}  // namespace ferrolink::avi
