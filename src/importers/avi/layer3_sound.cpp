#include "importers/avi/layer3_sound.h"

#include <algorithm>
#include <cstring>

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

// The first `count` waiting spans, which share `time`: each lasts a unit of the media's time, so that its
// place in time is its own, and the last of them the rest, or a unit when nothing is left. The spans after
// them wait on.
ResultCode ReferWaiting(EatAVIGlobals& globals, uint32_t count, uint64_t time) {
  Layer3Sound& sound = globals.layer3;
  const Media media = TrackMedia(globals.sound_track);
  const uint64_t rest = time > count - 1 ? time - (count - 1) : 1;
  for (uint32_t index = 0; index < count; ++index) {
    const SoundSpan span = (*sound.waiting)[index];
    const auto duration = static_cast<uint32_t>(index + 1 < count ? 1 : rest);
    if (const ResultCode error =
            AVIAddSampleReference(media, span.offset, span.size, duration, globals.sound_description, 1, 0)) {
      return error;
    }
  }
  std::memmove(*sound.waiting, *sound.waiting + count, (sound.waiting_count - count) * sizeof(SoundSpan));
  sound.waiting_count -= count;
  sound.timed_count = 0;
  sound.waiting_time = 0;
  return ResultOK;
}

// Reads the chunk a span at a time, none longer than a reference may be, walks the frames in each, and
// hands `take` the span and the count of frames that end in it.
template <class Take>
ResultCode WalkChunk(EatAVIGlobals& globals, SoundSpan chunk, Take take) {
  Layer3FrameWalk& walk = globals.layer3.walk;
  walk.chunks_end = chunk.offset + chunk.size;
  const int32_t rate = static_cast<int32_t>((*globals.sound_description)->sample_rate >> 16);
  const int32_t channels = (*globals.sound_description)->channels;
  TemporaryBlock<uint8_t> data(std::min(chunk.size, kMaxSoundReferenceBytes));
  if (!data) return LastMemoryError();
  for (uint32_t done = 0; done < chunk.size;) {
    const SoundSpan span = {chunk.offset + done, std::min(chunk.size - done, kMaxSoundReferenceBytes)};
    if (const ResultCode error = AVIReadAside(globals, span.offset, span.size, data.Get())) return error;
    const uint32_t ended = AVIWalkLayer3Frames(walk, {data.Get(), span.size}, rate, channels);
    if (const ResultCode error = take(span, ended)) return error;
    done += span.size;
  }
  return ResultOK;
}

// Each span waits until the frames that end in it or after it give a unit to every span that waits, as a
// span in which no frame ends, or one of a few bytes in a long frame, cannot last the time of its own.
ResultCode CutAtFrames(EatAVIGlobals& globals, SoundSpan chunk) {
  Layer3Sound& sound = globals.layer3;
  const auto frame_samples =
      static_cast<uint64_t>(mp3::SamplesPerFrame((*globals.sound_description)->sample_rate >> 16));
  return WalkChunk(globals, chunk, [&](SoundSpan span, uint32_t ended) {
    if (const ResultCode error = Wait(sound, span)) return error;
    if (ended) {
      sound.waiting_time += ended * frame_samples;
      sound.timed_count = sound.waiting_count;
    }
    if (sound.timed_count && sound.waiting_time >= sound.timed_count) {
      return ReferWaiting(globals, sound.timed_count, sound.waiting_time);
    }
    return ResultOK;
  });
}

// Whether the fixed packets describe the frames up to the end of the chunk: a packet holds as many frames
// as its samples say, so each frame must have the length of its share of the packet, or a byte more for its
// padding. Frames of another bit rate would be claimed as more packets, or fewer, than they are.
ResultCode HoldsFramesOfThePackets(EatAVIGlobals& globals, SoundSpan chunk, bool& holds) {
  const SoundDescRecord& description = **globals.sound_description;
  const auto frame_samples = static_cast<uint32_t>(mp3::SamplesPerFrame(description.sample_rate >> 16));
  const uint32_t frames_per_packet =
      std::max<uint32_t>(description.samples_per_packet / (frame_samples * description.channels), 1);
  const uint32_t frame_bytes = description.bytes_per_packet / frames_per_packet;
  if (const ResultCode error = WalkChunk(globals, chunk, [](SoundSpan, uint32_t) { return ResultOK; })) {
    return error;
  }
  const Layer3FrameWalk& walk = globals.layer3.walk;
  holds = walk.least_frame_bytes == 0 ||
          (walk.least_frame_bytes >= frame_bytes && walk.most_frame_bytes <= frame_bytes + 1);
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
      walk.least_frame_bytes =
          walk.least_frame_bytes ? std::min(walk.least_frame_bytes, walk.frame_bytes) : walk.frame_bytes;
      walk.most_frame_bytes = std::max(walk.most_frame_bytes, walk.frame_bytes);
    }
    if (walk.frame_start + walk.frame_bytes > end) return ended;
    ++ended;
    walk.frame_start += walk.frame_bytes;
    walk.frame_bytes = 0;
    walk.header_bytes = 0;
  }
}

bool AVITakesLayer3Chunks(const EatAVIGlobals& globals) {
  const Layer3Sound::Cut cut = globals.layer3.cut;
  return cut == Layer3Sound::kUndecided || cut == Layer3Sound::kFrames;
}

ResultCode AVICutLayer3SoundAtFrames(EatAVIGlobals& globals) {
  Layer3Sound& sound = globals.layer3;
  FreeBlock(globals.sound_description);
  globals.sound_description = std::exchange(sound.frame_description, nullptr);
  sound.cut = Layer3Sound::kFrames;
  sound.walk = {};
  const OwnedBlock<SoundSpan> waited(std::exchange(sound.waiting, nullptr));
  const uint32_t count = std::exchange(sound.waiting_count, 0);
  for (uint32_t index = 0; index < count; ++index) {
    if (const ResultCode error = CutAtFrames(globals, (*waited.Get())[index])) return error;
  }
  return ResultOK;
}

ResultCode AVIAddLayer3Chunk(EatAVIGlobals& globals, SoundSpan chunk) {
  Layer3Sound& sound = globals.layer3;
  // A chunk that does not lie after the last one walked, as one that an index names twice or out of the
  // file's order, is not the stream's next bytes and is passed over, however the stream is described: it
  // would break the frames or play them again, and an index that named a long chunk over and over would have
  // the walk read it as often.
  if (chunk.offset < sound.walk.chunks_end) return ResultOK;
  if (sound.cut == Layer3Sound::kUndecided) {
    // The chunks still on their way may not hold whole packets.
    const bool arriving = globals.available_size < globals.file_size;
    bool packets = false;
    if (!arriving && chunk.size % (*globals.sound_description)->bytes_per_frame == 0) {
      if (const ResultCode error = HoldsFramesOfThePackets(globals, chunk, packets)) return error;
    }
    if (packets) return Wait(sound, chunk);
    if (const ResultCode error = AVICutLayer3SoundAtFrames(globals)) return error;
  }
  return CutAtFrames(globals, chunk);
}

ResultCode AVIEndLayer3Chunks(EatAVIGlobals& globals) {
  Layer3Sound& sound = globals.layer3;
  if (!globals.sound_track || sound.cut == Layer3Sound::kNotCut) return ResultOK;
  // Spans so short that their frames cannot give each a unit of time, as chunks of a byte where a second
  // of the stream has more bytes than samples, still take one: the time claimed grows by the units that the
  // frames lack rather than any span lasting nothing.
  if (sound.cut == Layer3Sound::kFrames && sound.timed_count) {
    if (const ResultCode error = ReferWaiting(globals, sound.timed_count, sound.waiting_time)) return error;
  }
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
