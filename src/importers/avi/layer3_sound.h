// Layer III sound, whose chunks writers cut anywhere: a chunk that holds no whole number of the
// decompressor's fixed packets would lose its last bytes, and the frames that they end, to a player that
// reads packets by their count. Such a stream is cut at its frames instead: each chunk is a variable packet
// of its own bytes that lasts as long as the frames that end in it.
#pragma once

#include <span>

#include "importers/avi/globals.h"

namespace ferrolink::avi {

// Walks the frames of the stream over the next `bytes` of it, and answers how many frames end there. Bytes
// that are no frame of this rate and channel count are passed over, as a decoder passes over them.
uint32_t AVIWalkLayer3Frames(Layer3FrameWalk& walk, std::span<const uint8_t> bytes, int32_t sample_rate,
                             int32_t channels);

// Whether the sound's chunks are taken as Layer III chunks: while it is undecided how the stream is
// described, and once it is cut at its frames.
bool AVITakesLayer3Chunks(const EatAVIGlobals& globals);

// From here on the stream is cut at its frames, the chunks that waited first.
ResultCode AVICutLayer3SoundAtFrames(EatAVIGlobals& globals);

// Takes a whole sound chunk of a Layer III stream whose chunks are taken so.
ResultCode AVIAddLayer3Chunk(EatAVIGlobals& globals, SoundSpan chunk);

// Once every chunk has been taken: a stream whose chunks all held whole packets keeps its packets, and the
// bytes after the last whole frame of one cut at its frames are left out.
ResultCode AVIEndLayer3Chunks(EatAVIGlobals& globals);

void AVIForgetLayer3Sound(EatAVIGlobals& globals);

}  // namespace ferrolink::avi
