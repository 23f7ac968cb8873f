#include "importers/avi/samples.h"

#include <algorithm>
#include <array>

#include "frame/guards.h"
#include "importers/avi/descriptions.h"
#include "importers/avi/layer3_sound.h"
#include "importers/avi/reader.h"
#include "importers/avi/run_lengths.h"

namespace ferrolink::avi {
namespace {

constexpr uint32_t kFieldSearchBytes = 256;
constexpr uint32_t kFieldMark = "AVI1"_tag;  // In a Motion-JPEG frame's application segment.
constexpr uint8_t kOneField = 1;
constexpr uint8_t kTwoFields = 2;
constexpr uint32_t kUncompressedBitmap = 0;    // The `bmp ` extension's compression.
constexpr FourCharTag kUncompressedCodec = 0;  // The codec type of a bitmap header's compression 0.
constexpr uint32_t kPaletteChangeMaxBytes =
    kPaletteChangeHeaderBytes + kMaxPaletteEntries * kColourEntryBytes;

// A chunk's stream number and its kind must agree: a header list that the walk misread can number a sound
// stream as the video stream was, and frames must not then be heard as sound, nor sound seen as frames. The
// chunks of interleaved DV are pictures and sound at once.
bool IsVideoChunk(const EatAVIGlobals& globals, FourCharTag id) {
  return globals.video_track && globals.video_description && StreamOfChunk(id) == globals.video_stream &&
         KindOfChunk(id) != kSoundChunkKind;
}

bool IsSoundChunk(const EatAVIGlobals& globals, FourCharTag id) {
  return globals.sound_track && globals.sound_description && StreamOfChunk(id) == globals.sound_stream &&
         (globals.interleaved_dv || !IsPictureKind(id));
}

// {first entry, count (0 = 256), flags}, then the entries; only the entries named change.
ResultCode ApplyPaletteChange(EatAVIGlobals& globals, const AVIChunkRecord& chunk) {
  const uint32_t size = std::min(chunk.size, kPaletteChangeMaxBytes);
  if (size < kPaletteChangeHeaderBytes) return ErrBadParameter;
  std::array<uint8_t, kPaletteChangeMaxBytes> data;
  if (const ResultCode error = AVIReadAside(globals, chunk.position + kChunkHeaderBytes, size, data.data())) {
    return error;
  }
  const int32_t first = data[0];
  const int32_t named = data[1] == 0 ? kMaxPaletteEntries : data[1];
  const auto held = static_cast<int32_t>((size - kPaletteChangeHeaderBytes) / kColourEntryBytes);
  const int32_t count = std::min({named, held, kMaxPaletteEntries - first});
  if (count <= 0) return ResultOK;
  return AVIChangePaletteEntries(first, count, data.data() + kPaletteChangeHeaderBytes,
                                 globals.video_description);
}

// Attaches the extension to the video description, and to the frame's own when a palette change has come
// since the frame, so that the frame and those after it have it.
ResultCode AttachVideoExtension(EatAVIGlobals& globals, ImageDescHandle frame_description, const void* bytes,
                                size_t size, FourCharTag type) {
  OwnedBlock<> block;
  if (const ResultCode error = NewMovableBlockFromBytes(bytes, block.Out(), size)) return error;
  if (const ResultCode error = AttachDescriptionExtension(globals.video_description, block.Get(), type)) {
    return error;
  }
  if (frame_description == globals.video_description) return ResultOK;
  return AttachDescriptionExtension(frame_description, block.Get(), type);
}

// A Motion-JPEG frame tells in its application segment whether it holds one field or two.
ResultCode CheckFields(EatAVIGlobals& globals, const AVIChunkRecord& chunk, ImageDescHandle description) {
  const Wide64 data_position = chunk.position + kChunkHeaderBytes;
  const auto count = static_cast<uint32_t>(std::clamp<Wide64>(
      std::min<Wide64>(globals.file_size - data_position, chunk.size), 0, kFieldSearchBytes));
  std::array<uint8_t, kFieldSearchBytes> data = {};
  if (const ResultCode error = AVIReadAside(globals, data_position, count, data.data())) return error;
  std::array<uint8_t, 2> fields = {kOneField, 0};
  for (uint32_t at = 0; at + 5 <= count; ++at) {
    if (LoadBig32(data.data() + at) != kFieldMark) continue;
    if (data[at + 4] != 0) fields[0] = kTwoFields;
    break;
  }
  globals.field_check_pending = false;
  return AttachVideoExtension(globals, description, fields.data(), fields.size(), kFieldsExtension);
}

// Whether the frame of `chunk` is whole in the file and reads as runs that end the picture.
bool HoldsWholeRuns(EatAVIGlobals& globals, const AVIChunkRecord& chunk, int bits) {
  const Wide64 data_position = chunk.position + kChunkHeaderBytes;
  if (data_position + chunk.size > globals.file_size) return false;
  const TemporaryBlock<> frame(chunk.size);
  return frame && AVIReadAside(globals, data_position, chunk.size, frame.Get()) == ResultOK &&
         IsWholeRunLengthFrame({frame.Get(), chunk.size}, bits);
}

// Bitmap frames of exactly the size of their rows are uncompressed, unless they are a whole picture of runs.
ResultCode CheckUncompressed(EatAVIGlobals& globals, const AVIChunkRecord& chunk,
                             ImageDescHandle description) {
  globals.uncompressed_check_pending = false;
  const ImageDescRecord& image = **globals.video_description;
  const int16_t depth = image.depth;
  const auto row_bytes = static_cast<int16_t>((depth * image.width + 31) / 32 * 4);
  if (int64_t{row_bytes} * image.height != chunk.size || HoldsWholeRuns(globals, chunk, depth)) {
    return ResultOK;
  }
  globals.frames_uncompressed = true;
  const uint32_t compression = Swap32(kUncompressedBitmap);
  return AttachVideoExtension(globals, description, &compression, sizeof compression,
                              kBMPCompressionExtension);
}

// `description` is the video description as the frame found it.
ResultCode AddVideo(EatAVIGlobals& globals, const AVIChunkRecord& chunk, int32_t count,
                    ImageDescHandle description) {
  if (KindOfChunk(chunk.id) == kPaletteChangeKind) return ApplyPaletteChange(globals, chunk);
  if (globals.field_check_pending) {
    if (const ResultCode error = CheckFields(globals, chunk, description)) return error;
  }
  if (globals.uncompressed_check_pending) {
    if (const ResultCode error = CheckUncompressed(globals, chunk, description)) return error;
  }
  const auto duration =
      static_cast<uint32_t>(std::min<int64_t>(int64_t{globals.frame_duration} * count, INT32_MAX));
  const uint16_t flags = chunk.flags & kIndexKeyFrame ? 0 : kSampleNotSync;
  return AVIAddSampleReference(TrackMedia(globals.video_track), chunk.position + kChunkHeaderBytes,
                               chunk.size, duration, description, 1, flags);
}

ResultCode AddSound(EatAVIGlobals& globals, const AVIChunkRecord& chunk) {
  const SoundSpan data = {chunk.position + kChunkHeaderBytes, chunk.size};
  if (globals.interleaved_dv) {
    return AVIAddSampleReference(TrackMedia(globals.sound_track), data.offset, data.size, 1,
                                 globals.sound_description,
                                 static_cast<uint32_t>(globals.dv_samples_per_frame), 0);
  }
  if (AVITakesLayer3Chunks(globals)) return AVIAddLayer3Chunk(globals, data);
  return AVIAddSoundPackets(globals, data);
}

ResultCode AddChunk(EatAVIGlobals& globals, const AVIChunkRecord& chunk, int32_t count,
                    ImageDescHandle description) {
  // A chunk that the file does not hold whole, as in a file cut short, is left out.
  const bool whole =
      chunk.position >= 0 && chunk.position + kChunkHeaderBytes + Wide64{chunk.size} <= globals.file_size;
  if (chunk.size > 0 && IsStreamChunk(chunk.id))
    (whole ? globals.stream_data_seen : globals.stream_data_cut) = true;
  if (!whole) return ResultOK;
  if (IsVideoChunk(globals, chunk.id)) {
    if (const ResultCode error = AddVideo(globals, chunk, count, description)) return error;
  }
  if (IsSoundChunk(globals, chunk.id)) return AddSound(globals, chunk);
  return ResultOK;
}

AVIChunkRecord ChunkOf(const PendingFrame& pending) {
  return {pending.id, pending.flags, pending.position, pending.size};
}

// The video frame that waited for the empty chunks after it.
ResultCode AddPendingFrame(EatAVIGlobals& globals) {
  PendingFrame& pending = globals.pending_frame;
  if (pending.count == 0) return ResultOK;
  const AVIChunkRecord frame = ChunkOf(pending);
  const int32_t count = std::exchange(pending.count, 0);
  const OwnedBlock<ImageDescRecord> colours(std::exchange(pending.description, nullptr));
  return AddChunk(globals, frame, count, colours ? colours.Get() : globals.video_description);
}

}  // namespace

ResultCode AVIAddSampleReference(Media media, Wide64 offset, uint32_t size, uint32_t duration,
                                 AnyHandle description, uint32_t count, uint16_t flags) {
  const SampleRefRecord64 reference = {offset, size, duration, count, flags};
  return AddMediaSampleReferenceList64(media, description, 1, &reference, nullptr);
}

ResultCode AVIAddSoundPackets(EatAVIGlobals& globals, SoundSpan data) {
  const Media media = TrackMedia(globals.sound_track);
  const SoundDescHandle description = globals.sound_description;
  const SoundDescRecord& sound = **description;
  uint64_t limit = kMaxSoundReferenceBytes;
  uint64_t packet_samples = 1;  // P
  uint64_t unit = 1;            // U: bytes of a packet
  uint64_t samples = 0;         // N
  if (sound.version == 1) {
    packet_samples = sound.samples_per_packet;
    unit = sound.bytes_per_frame;
    samples = data.size / unit * packet_samples;
    limit = std::max<uint64_t>(limit, unit);
  } else {
    unit = uint64_t(std::max<int16_t>(sound.channels, 1)) * std::max((sound.bits_per_sample + 7) / 8, 1);
    samples = data.size / unit;
  }
  Wide64 offset = data.offset;
  while (samples > 0) {
    uint64_t taken = samples;
    uint64_t bytes = unit * samples / packet_samples;
    if (bytes > limit) {
      taken = packet_samples * limit / unit;
      bytes = taken * unit / packet_samples;
    }
    if (taken == 0) break;
    if (const ResultCode error = AVIAddSampleReference(media, offset, static_cast<uint32_t>(bytes), 1,
                                                       description, static_cast<uint32_t>(taken), 0)) {
      return error;
    }
    offset += static_cast<Wide64>(bytes);
    samples -= taken;
  }
  return ResultOK;
}

ResultCode AVIAddChunkSamples(EatAVIGlobals& globals, const AVIChunkRecord& chunk, int32_t count) {
  return AddChunk(globals, chunk, count, globals.video_description);
}

ResultCode AVITakeChunk(EatAVIGlobals& globals, const AVIChunkRecord& chunk) {
  PendingFrame& pending = globals.pending_frame;
  if (!IsVideoChunk(globals, chunk.id) || globals.interleaved_dv)
    return AVIAddChunkSamples(globals, chunk, 1);
  if (KindOfChunk(chunk.id) == kPaletteChangeKind) {
    // The frame before the change keeps the colours it had, and the empty chunks after the change still
    // lengthen it.
    if (pending.count > 0 && !pending.description) {
      Handle colours = AnyHandle(globals.video_description);
      if (const ResultCode error = DuplicateMovableBlock(&colours)) return error;
      pending.description = HandleOf<ImageDescRecord>(colours);
    }
    return AVIAddChunkSamples(globals, chunk, 1);
  }
  if (chunk.size == 0 && pending.count > 0) {
    if (pending.count < INT32_MAX) ++pending.count;
    return ResultOK;
  }
  if (const ResultCode error = AddPendingFrame(globals)) return error;
  pending = {chunk.id, chunk.flags, chunk.position, chunk.size, 1};
  return ResultOK;
}

bool AVITakingReadsData(const EatAVIGlobals& globals, const AVIChunkRecord& chunk) {
  // A frame's checks read it only once the chunks after it have come, and so its data. Layer III sound is
  // read for its frames.
  if (AVITakesLayer3Chunks(globals) && IsSoundChunk(globals, chunk.id)) return true;
  return IsVideoChunk(globals, chunk.id) && KindOfChunk(chunk.id) == kPaletteChangeKind;
}

ResultCode AVIEndChunks(EatAVIGlobals& globals) {
  if (const ResultCode error = AVIEndLayer3Chunks(globals)) return error;
  return AddPendingFrame(globals);
}

ResultCode AVIFindIndex(EatAVIGlobals& globals, AVIIndexExtent& index) {
  index = {};
  if (const ResultCode error = AVIFindChunk(globals, globals.riff_start, globals.riff_size, kIndexId)) {
    return error;
  }
  index.position = AVIGetPosition(globals);
  AVISkip(globals, sizeof(FourCharTag));
  uint32_t size = 0;
  const ResultCode result = AVIReadLong(globals, size);
  AVISetPosition(globals, index.position);
  if (result) return result;
  // The read takes whole entries, a last one that the size leaves short included; a size that reads as
  // negative takes none.
  constexpr auto kEntryBytes = static_cast<int64_t>(sizeof(IndexEntry));
  const int64_t bytes = std::max<int64_t>(static_cast<int32_t>(size), 0);
  const int64_t read = (bytes + kEntryBytes - 1) / kEntryBytes;
  const Wide64 first_entry = index.position + kChunkHeaderBytes;
  index.end = first_entry + read * kEntryBytes;
  index.whole_entries = std::clamp<int64_t>((globals.file_size - first_entry) / kEntryBytes, 0, read);
  return ResultOK;
}

bool AVIIndexServes(const EatAVIGlobals& globals, const AVIIndexExtent& index) {
  // An index without entries names no chunk, even where the movie list holds some.
  const bool has_entries = index.end > index.position + kChunkHeaderBytes;
  return has_entries && (index.end <= globals.file_size || index.whole_entries > 0);
}

namespace {

// Takes the first `count` entries of the `idx1` chunk at the read position, and gives the end of the last
// chunk that they name.
ResultCode TakeIndexEntries(EatAVIGlobals& globals, int64_t count, Wide64& named_end) {
  FourCharTag id = 0;
  if (const ResultCode error = AVIReadFourCC(globals, id)) return error;
  if (id != kIndexId) return ErrBadParameter;
  AVISkip(globals, sizeof(uint32_t));  // The size, which `count` has taken into account.
  for (int64_t taken = 0; taken < count; ++taken) {
    IndexEntry entry = {};
    if (const ResultCode error = AVIReadRecord(globals, entry)) return error;
    AVIChunkRecord chunk = {Swap32(entry.id), entry.flags, Wide64{entry.offset}, entry.size};
    // Offsets below the movie list cannot be absolute.
    if (!globals.index_offsets_relative && taken == 0 && chunk.position < globals.movie_list_base) {
      globals.index_offsets_relative = true;
    }
    if (globals.index_offsets_relative) chunk.position += globals.movie_list_base;
    named_end = std::max(named_end, chunk.position + kChunkHeaderBytes + EvenSize(chunk.size));
    const Wide64 next = AVIGetPosition(globals);
    if (const ResultCode error = AVITakeChunk(globals, chunk)) return error;
    AVISetPosition(globals, next);
  }
  return ResultOK;
}

ResultCode ScanList(EatAVIGlobals& globals, Wide64 list, int depth, Wide64 from);

}  // namespace

ResultCode AVIReadIdx1(EatAVIGlobals& globals, const AVIIndexExtent& index) {
  AVISetPosition(globals, index.position);
  Wide64 named_end = 0;
  if (const ResultCode error = TakeIndexEntries(globals, index.whole_entries, named_end)) return error;
  if (index.end > globals.file_size) {
    // The entries that the cut left out name chunks after those of the whole ones.
    if (const ResultCode error = AVIFindList(globals, globals.riff_start, globals.riff_size, kMovieList)) {
      return error;
    }
    if (const ResultCode error = ScanList(globals, AVIGetPosition(globals), 0, named_end)) return error;
  }
  return AVIEndChunks(globals);
}

namespace {

// One chunk of that id for each {absolute data offset, size word} pair.
ResultCode AVIAddIndexPairs(EatAVIGlobals& globals, uint32_t** pairs, FourCharTag id) {
  const size_t count = MovableBlockSize(pairs) / (2 * sizeof(uint32_t));
  for (size_t index = 0; index < count; ++index) {
    const uint32_t offset = (*pairs)[2 * index];
    const uint32_t size = (*pairs)[2 * index + 1];
    const AVIChunkRecord chunk = {id, size & kIndexNotKeyFrame ? 0 : kIndexKeyFrame,
                                  Wide64{offset} - kChunkHeaderBytes, size & ~kIndexNotKeyFrame};
    if (const ResultCode error = AVITakeChunk(globals, chunk)) return error;
  }
  return AVIEndChunks(globals);
}

}  // namespace

ResultCode AVIAddOpenDMLSamples(EatAVIGlobals& globals) {
  // The chunks of interleaved DV are video and sound at once, and the video pairs add both.
  if (globals.sound_track && globals.sound_pairs && !globals.interleaved_dv) {
    if (const ResultCode error =
            AVIAddIndexPairs(globals, globals.sound_pairs, ChunkId(globals.sound_stream, kSoundChunkKind))) {
      return error;
    }
  }
  if (globals.video_track && globals.video_pairs) {
    return AVIAddIndexPairs(globals, globals.video_pairs, ChunkId(globals.video_stream, kVideoChunkKind));
  }
  return ResultOK;
}

namespace {

// A writer that never came back to write the movie list's size leaves one too small for the list's own type,
// or just large enough for it. The list then holds the chunks up to those that follow a movie list, the index
// or a list of another kind, or up to the end of the RIFF data, or of what has arrived of it.
uint32_t UnwrittenListSize(EatAVIGlobals& globals, Wide64 list) {
  const Wide64 data = list + kChunkHeaderBytes;
  const Wide64 riff_end = kChunkHeaderBytes + Wide64{globals.riff_size};
  Wide64 end = data + sizeof(FourCharTag);
  while (end < riff_end) {
    AVISetPosition(globals, end);
    FourCharTag id = 0;
    uint32_t size = 0;
    FourCharTag type = 0;
    if (AVIReadFourCC(globals, id) || AVIReadLong(globals, size) ||
        (id == kListId && AVIReadFourCC(globals, type))) {
      end = riff_end;
      break;
    }
    if (id == kIndexId || (id == kListId && type != kMovieList && type != kRecordList)) break;
    end = std::min(AVIChunkEnd(end, id, size), riff_end);
  }
  AVISetPosition(globals, data + sizeof(FourCharTag));
  return static_cast<uint32_t>(std::clamp<Wide64>(end - data, sizeof(FourCharTag), UINT32_MAX));
}

}  // namespace

ResultCode AVIReadMoviHeader(EatAVIGlobals& globals, Wide64 list, uint32_t& size) {
  AVISetPosition(globals, list);
  FourCharTag id = 0;
  if (const ResultCode error = AVIReadFourCC(globals, id)) return error;
  if (id != kListId) return ErrBadParameter;
  if (const ResultCode error = AVIReadLong(globals, size)) return error;
  FourCharTag type = 0;
  if (const ResultCode error = AVIReadFourCC(globals, type)) return error;
  // A list that holds no chunk, with the stream's chunks after it, is what a writer leaves that wrote only
  // the type's size and never came back, or what damage to the size leaves: the chunks are the list's too.
  if (type == kMovieList && AVIListSizeUnwritten(size)) size = UnwrittenListSize(globals, list);
  if (list + Wide64{size} > globals.file_size)
    size = static_cast<uint32_t>(std::max<Wide64>(globals.file_size - list, 0));
  return type == kMovieList || type == kRecordList ? ResultOK : ErrBadParameter;
}

ResultCode AVIReadChunkHeader(EatAVIGlobals& globals, AVIChunkRecord& chunk) {
  chunk = {.flags = kIndexKeyFrame, .position = AVIGetPosition(globals)};
  if (const ResultCode error = AVIReadFourCC(globals, chunk.id)) return error;
  if (const ResultCode error = AVIReadLong(globals, chunk.size)) return error;
  if (!IsVideoChunk(globals, chunk.id)) return ResultOK;

  std::array<uint8_t, 20> data = {};
  switch ((*globals.video_description)->codec_type) {
    case "IV31"_tag:
    case "IV32"_tag:
      // Bit 2 of the frame flags marks a frame that needs no other.
      if (AVIReadAt(globals, 20, data.data()) == ResultOK && !(data[18] & 0x04)) chunk.flags = 0;
      break;
    case "cvid"_tag:
      // Bit 0 of the frame flags marks a frame that keeps the last one's codebooks.
      if (AVIReadAt(globals, 4, data.data()) == ResultOK && (data[0] & 0x01)) chunk.flags = 0;
      break;
    case "IV41"_tag:
      if (AVIReadAt(globals, 4, data.data()) == ResultOK) {
        const uint32_t value = LoadBig32(data.data());
        if ((value & 0xFFFF0300) == 0xF8FF0300 && (value >> 10 & 0x7) != 0) chunk.flags = 0;
      }
      break;
    default: globals.key_frames_unmarked = true; break;
  }
  return ResultOK;
}

namespace {

// Uncompressed frames are whole pictures, each a key frame: by their codec, or as the size check of bitmap
// frames finds them. That check looks at the stream's first frame: the one still waiting for the empty chunks
// after it, or else `next`.
ResultCode AreWholePictures(EatAVIGlobals& globals, const AVIChunkRecord& next, bool& whole) {
  if (globals.uncompressed_check_pending) {
    const PendingFrame& pending = globals.pending_frame;
    const AVIChunkRecord first = pending.count > 0 ? ChunkOf(pending) : next;
    const ImageDescHandle description =
        pending.count > 0 && pending.description ? pending.description : globals.video_description;
    if (const ResultCode error = CheckUncompressed(globals, first, description)) return error;
  }
  whole = (*globals.video_description)->codec_type == kUncompressedCodec || globals.frames_uncompressed;
  return ResultOK;
}

// Takes the chunks of the list that begin at `from` or later; `from` is 0 for a scan of the whole list, else
// the end of what a cut index names. Past its entries, the frames of a codec without a key-frame mark are not
// key frames, unless they are whole pictures: the index marked the key frames that there were, and a seek
// must not start from a difference frame.
ResultCode ScanList(EatAVIGlobals& globals, Wide64 list, int depth, Wide64 from) {
  uint32_t size = 0;
  if (const ResultCode error = AVIReadMoviHeader(globals, list, size)) return error;
  int64_t remaining = size;
  while (remaining > kChunkHeaderBytes) {
    // A list that the end of the file cuts short ends there, with the chunks that it holds whole.
    if (!AVIFileHolds(globals, kChunkHeaderBytes)) break;
    AVIChunkRecord chunk;
    if (const ResultCode error = AVIReadChunkHeader(globals, chunk)) return error;
    if (chunk.id == kListId) {
      if (depth >= kMaxListNesting) return ErrBadParameter;
      if (const ResultCode error = ScanList(globals, chunk.position, depth + 1, from)) return error;
    } else if (chunk.position >= from) {
      if (from > 0 && globals.key_frames_unmarked && IsVideoChunk(globals, chunk.id) &&
          KindOfChunk(chunk.id) != kPaletteChangeKind) {
        bool whole = false;
        if (const ResultCode error = AreWholePictures(globals, chunk, whole)) return error;
        if (!whole) chunk.flags = 0;
      }
      if (const ResultCode error = AVITakeChunk(globals, chunk)) return error;
    }
    const int64_t step = kChunkHeaderBytes + int64_t{EvenSize(chunk.size)};
    remaining -= step;
    AVISetPosition(globals, chunk.position + step);
  }
  return ResultOK;
}

}  // namespace

ResultCode AVIScanMovi(EatAVIGlobals& globals, Wide64 list) {
  if (const ResultCode error = ScanList(globals, list, 0, 0)) return error;
  return AVIEndChunks(globals);
}

}  // namespace ferrolink::avi
