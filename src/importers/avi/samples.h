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

// One reference of `count` samples of `size` bytes in all; sound counts the bytes of all its samples.
ResultCode AVIAddSampleReference(Media media, Wide64 offset, uint32_t size, uint32_t duration,
                                 AnyHandle description, uint32_t count, uint16_t flags);

// Cuts the sound data into references of whole packets, none larger than 98304 bytes unless one packet is.
ResultCode AVIAddSoundPackets(EatAVIGlobals& globals, SoundSpan data);

// Adds what the chunk means to the video and sound media: a frame lasting `count` frames, a palette
// change, or runs of sound. Chunks of other streams add nothing.
ResultCode AVIAddChunkSamples(EatAVIGlobals& globals, const AVIChunkRecord& chunk, int32_t count);

// Takes the chunks in file order. A video frame waits for the empty video chunks that follow it, whatever
// lies between, and lasts one frame longer for each; `AVIEndChunks` adds the frame still waiting, and ends
// the sound of a Layer III stream.
ResultCode AVITakeChunk(EatAVIGlobals& globals, const AVIChunkRecord& chunk);
ResultCode AVIEndChunks(EatAVIGlobals& globals);

// Whether taking the chunk reads its data at once, as a palette change does, rather than only referring to
// them; a chunk still arriving is then taken once its data are there.
bool AVITakingReadsData(const EatAVIGlobals& globals, const AVIChunkRecord& chunk);

// Where the `idx1` chunk of the RIFF data lies, and how much of it the file holds.
struct AVIIndexExtent {
  Wide64 position;        // Of its id.
  Wide64 end;             // Of the entries that a read takes, a last one that the size leaves short included.
  int64_t whole_entries;  // Of those, the ones that the file holds.
};

// `ErrBadParameter` when the RIFF data hold no `idx1` chunk.
ResultCode AVIFindIndex(EatAVIGlobals& globals, AVIIndexExtent& index);

// Whether the index tells the chunks: it has entries, and it is whole or the end of the file cuts it short
// after an entry.
bool AVIIndexServes(const EatAVIGlobals& globals, const AVIIndexExtent& index);

// Takes the chunks that the index's whole entries name, with their key-frame flags. When the end of the file
// cuts the index short, the chunks of the movie list after those are found by a scan.
ResultCode AVIReadIdx1(EatAVIGlobals& globals, const AVIIndexExtent& index);

// Adds the OpenDML pairs of the sound stream, then those of the video stream.
ResultCode AVIAddOpenDMLSamples(EatAVIGlobals& globals);

// Whether a movie list's size is one that a writer leaves when it never comes back to write it: too small to
// hold a chunk header after the list's own type. Such a list holds no chunk, though the stream's chunks may
// follow it.
constexpr bool AVIListSizeUnwritten(uint32_t size) { return size < sizeof(FourCharTag) + kChunkHeaderBytes; }

// Checks the header of a `movi` or `rec ` list at `list`, and gives its size, cut to the file. The size of a
// movie list that was never written is found from the chunks after it.
ResultCode AVIReadMoviHeader(EatAVIGlobals& globals, Wide64 list, uint32_t& size);

// Reads a chunk header at the read position and, for a frame of the video stream, whether it is a key
// frame, which moves the position further.
ResultCode AVIReadChunkHeader(EatAVIGlobals& globals, AVIChunkRecord& chunk);

// Takes every chunk of the list whose "LIST" id is at `list`, and of the lists within it.
ResultCode AVIScanMovi(EatAVIGlobals& globals, Wide64 list);

// How deep `rec ` lists may nest in the movie list.
inline constexpr int kMaxListNesting = 8;

}  // namespace ferrolink::avi
