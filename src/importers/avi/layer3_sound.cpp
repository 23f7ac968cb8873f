#include "importers/avi/layer3_sound.h"

#include <algorithm>

#include "frame/guards.h"
#include "frame/layer3_header.h"
#include "importers/avi/reader.h"
#include "importers/avi/samples.h"

namespace ferrolink::avi {
namespace {

// Keeps a span that waits for a frame to end after it.
ResultCode Wait(Layer3Sound& sound, SoundSpan span) {
  const size_t needed = (size_t{sound.waiting_count} + 1) * sizeof(SoundSpan);
  if (!sound.waiting) {
    sound.waiting = HandleOf<SoundSpan>(NewMovableBlock(needed));
    if (!sound.waiting) return LastMemoryError();
  } else if (MovableBlockSize(sound.waiting) < needed) {
    if (const ResultCode error = ResizeBlock(sound.waiting, 2 * needed)) return error;
  }
  (*sound.waiting)[sound.waiting_count++] = span;
  return ResultOK;
}

// The spans that waited, then `last`, in which frames lasting `duration` end. Each span that waited lasts a
// unit of the media's time, so that its place in time is its own; `last` lasts the rest.
ResultCode ReferFrames(EatAVIGlobals& globals, SoundSpan last, uint64_t duration) {
  Layer3Sound& sound = globals.layer3;
  const Media media = TrackMedia(globals.sound_track);
  const uint32_t waited = std::exchange(sound.waiting_count, 0);
  const uint64_t each = duration > waited ? 1 : duration / (uint64_t{waited} + 1);
  for (uint32_t index = 0; index < waited; ++index) {
    const SoundSpan span = (*sound.waiting)[index];
    if (const ResultCode error = AVIAddSampleReference(
            media, span.offset, span.size, static_cast<uint32_t>(each), globals.sound_description, 1, 0)) {
      return error;
    }
  }
  return AVIAddSampleReference(media, last.offset, last.size, static_cast<uint32_t>(duration - each * waited),
                               globals.sound_description, 1, 0);
}

ResultCode CutAtFrames(EatAVIGlobals& globals, SoundSpan chunk) {
  const SoundDescRecord& description = **globals.sound_description;
  const int32_t rate = static_cast<int32_t>(description.sample_rate >> 16);
  const int32_t channels = description.channels;
  const auto frame_samples = static_cast<uint64_t>(mp3::SamplesPerFrame(static_cast<uint32_t>(rate)));
  TemporaryBlock<uint8_t> data(std::min(chunk.size, kMaxSoundReferenceBytes));
  if (!data) return LastMemoryError();
  for (uint32_t done = 0; done < chunk.size;) {
    const SoundSpan span = {chunk.offset + done, std::min(chunk.size - done, kMaxSoundReferenceBytes)};
    if (const ResultCode error = AVIReadAside(globals, span.offset, span.size, data.Get())) return error;
    const uint32_t ended = AVIWalkLayer3Frames(globals.layer3.walk, {data.Get(), span.size}, rate, channels);
    const ResultCode result =
        ended ? ReferFrames(globals, span, ended * frame_samples) : Wait(globals.layer3, span);
    if (result) return result;
    done += span.size;
  }
  return ResultOK;
}

// From here on the stream is cut at its frames, the chunks that waited first.
ResultCode StartCuttingAtFrames(EatAVIGlobals& globals) {
  Layer3Sound& sound = globals.layer3;
  FreeBlock(globals.sound_description);
  globals.sound_description = std::exchange(sound.frame_description, nullptr);
  sound.cut = Layer3Sound::kFrames;
  const OwnedBlock<SoundSpan> waited(std::exchange(sound.waiting, nullptr));
  const uint32_t count = std::exchange(sound.waiting_count, 0);
  for (uint32_t index = 0; index < count; ++index) {
    if (const ResultCode error = CutAtFrames(globals, (*waited.Get())[index])) return error;
  }
  return ResultOK;
}

}  // namespace

uint32_t AVIWalkLayer3Frames(Layer3FrameWalk& walk, std::span<const uint8_t> bytes, int32_t sample_rate,
                             int32_t channels) {
  const uint64_t first = walk.stream_bytes;
  const uint64_t end = first + bytes.size();
  walk.stream_bytes = end;
  uint32_t ended = 0;
  while (true) {
    if (walk.frame_bytes == 0) {
      while (walk.header_bytes < mp3::kFrameHeaderBytes && walk.frame_start + walk.header_bytes < end) {
        walk.header[walk.header_bytes] = bytes[walk.frame_start + walk.header_bytes - first];
        ++walk.header_bytes;
      }
      if (walk.header_bytes < mp3::kFrameHeaderBytes) return ended;
      const auto header = mp3::ParseFrameHeader(LoadBig32(walk.header));
      if (!header || header->sample_rate != sample_rate || header->channels != channels) {
        std::memmove(walk.header, walk.header + 1, mp3::kFrameHeaderBytes - 1);
        --walk.header_bytes;
        ++walk.frame_start;
        continue;
      }
      walk.frame_bytes = static_cast<uint32_t>(header->bytes);
    }
    if (walk.frame_start + walk.frame_bytes > end) return ended;
    ++ended;
    walk.frame_start += walk.frame_bytes;
    walk.frame_bytes = 0;
    walk.header_bytes = 0;
  }
}

ResultCode AVIAddLayer3Chunk(EatAVIGlobals& globals, SoundSpan chunk) {
  Layer3Sound& sound = globals.layer3;
  if (sound.cut == Layer3Sound::kUndecided) {
    // The chunks still on their way may not hold whole packets.
    const bool arriving = globals.available_size < globals.file_size;
    if (!arriving && chunk.size % (*globals.sound_description)->bytes_per_frame == 0)
      return Wait(sound, chunk);
    if (const ResultCode error = StartCuttingAtFrames(globals)) return error;
  }
  return CutAtFrames(globals, chunk);
}

ResultCode AVIEndLayer3Chunks(EatAVIGlobals& globals) {
  Layer3Sound& sound = globals.layer3;
  if (!globals.sound_track || sound.cut == Layer3Sound::kNotCut) return ResultOK;
  const OwnedBlock<SoundSpan> waited(std::exchange(sound.waiting, nullptr));
  const uint32_t count = std::exchange(sound.waiting_count, 0);
  if (sound.cut != Layer3Sound::kUndecided) return ResultOK;
  sound.cut = Layer3Sound::kWholePackets;
  FreeBlock(sound.frame_description);
  for (uint32_t index = 0; index < count; ++index) {
    if (const ResultCode error = AVIAddSoundPackets(globals, (*waited.Get())[index])) return error;
  }
  return ResultOK;
}

void AVIForgetLayer3Sound(EatAVIGlobals& globals) {
  FreeBlock(globals.layer3.frame_description);
  FreeBlock(globals.layer3.waiting);
  globals.layer3 = {};
}

}  // namespace ferrolink::avi
