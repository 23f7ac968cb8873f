/*
 * Turns the header list of an AVI file into tracks, media and the stream facts that sample
 * building uses later. Nested list walks drive it: tables pair chunk ids with handlers, and the
 * handlers share their results through the globals. The main header has to come before the stream
 * lists, since its frame size becomes the video track's; within a stream list, the stream header
 * makes the media that the super index handler looks up. Streams are numbered by the stream lists
 * finished before them. A separate walk turns `INFO` texts into user data.
 */
#include "importers/avi/headers.h"

#include <algorithm>
#include <array>

#include "frame/guards.h"
#include "importers/avi/descriptions.h"
#include "importers/avi/reader.h"

namespace ferrolink::avi {
namespace {

constexpr int32_t kUnchosenVideoScale = 1000000;  // Until the video format sets the frame rate.
constexpr uint32_t kDV525LineRate = 30000;
constexpr uint32_t kWesternText = 0x500;  // The encoding of `INFO` texts.

ResultCode AVIReadMainHeader(EatAVIGlobals& globals, uint32_t size, FourCharTag, Movie, Track) {
  if (size != sizeof(MainHeader)) return ErrBadParameter;
  if (const ResultCode error = AVIReadRecord(globals, globals.main_header)) return error;
  // Relative only when both flags are clear; either one set is enough to make this false.
  globals.index_offsets_relative = !(globals.main_header.flags & (kHasIndex | kTrustChunkType));
  return ResultOK;
}

// The stream's length in the movie's time scale.
TimeValue ExpectedDuration(const StreamHeader& header, Movie movie) {
  // `length` units of `scale` ticks at `rate` ticks a second: 300 frames at scale 1001 and rate
  // 30000 are 300300 ticks, or 10.01 seconds, which a movie scale of 600 turns into 6006. The
  // product is formed in 64 bits because it can outgrow 32.
  TimeStampRecord time = {.value = static_cast<Wide64>(uint64_t{header.scale} * header.length),
                          .scale = static_cast<int32_t>(std::min<uint32_t>(header.rate, INT32_MAX))};
  ConvertTimeRecordScale(&time, MovieTimeScale(movie));
  return static_cast<TimeValue>(std::clamp<Wide64>(time.value, 0, INT32_MAX));
}

// A stream whose track the host will not give media is left out, but a lack of memory is answered, or
// the movie would lose the stream without a word.
ResultCode MediaRefusal() {
  // Answers for the latest movie call, so it has to run straight after the media was refused.
  const ResultCode error = LastMovieError();
  return error == ErrOutOfMemory ? error : ResultOK;
}

// Records the stream only once its media exists. After a refusal `video_track` is still null, so a
// later video stream can be taken instead.
ResultCode TakeVideoStream(EatAVIGlobals& globals, const StreamHeader& header, Track track,
                           TimeValue expected) {
  const MainHeader& main = globals.main_header;
  // Sizes are 16.16 fixed point: a width of 320 becomes 0x01400000.
  SetTrackSize(track, static_cast<Fixed16>(main.width << 16), static_cast<Fixed16>(main.height << 16));
  if (!CreateTrackMedia(track, kVideoMediaType, kUnchosenVideoScale, globals.reference,
                        globals.reference_type)) {
    return MediaRefusal();
  }
  globals.video_header = header;
  globals.video_track = track;
  globals.video_stream = StreamNumber(globals.stream_lists);
  ++globals.streams_taken;
  globals.expected_video_duration = expected;
  return ResultOK;
}

// `number` is a parameter because interleaved DV sound lies in the chunks of the video stream and
// so shares its number; other sound has the number of its own list.
ResultCode TakeSoundStream(EatAVIGlobals& globals, const StreamHeader& header, Track track,
                           TimeValue expected, uint16_t number) {
  SetTrackLoudness(track, kFullVolume);
  const auto scale = static_cast<int32_t>(std::min<uint32_t>(header.rate, INT32_MAX));
  if (!CreateTrackMedia(track, kSoundMediaType, scale, globals.reference, globals.reference_type)) {
    return MediaRefusal();
  }
  globals.sound_header = header;
  globals.sound_track = track;
  globals.sound_stream = number;
  ++globals.streams_taken;
  globals.expected_sound_duration = expected;
  return ResultOK;
}

ResultCode AVIReadStreamHeader(EatAVIGlobals& globals, uint32_t, FourCharTag, Movie movie, Track track) {
  StreamHeader header = {};
  if (const ResultCode error = AVIReadRecord(globals, header)) return error;
  // Swapped before the comparisons below, which need the byte order of the tag constants.
  header.type = Swap32(header.type);
  header.handler = Swap32(header.handler);
  const TimeValue expected = ExpectedDuration(header, movie);
  // Chunk ids have two digits for the stream, so a list past the last number could not be matched
  // to its data. It is passed over without an error.
  if (globals.stream_lists >= kMaxStreamNumbers) return ResultOK;

  if (header.type == kVideoStream && !globals.video_track) {
    return TakeVideoStream(globals, header, track, expected);
  }
  if (header.type == kInterleavedDVStream) {
    globals.interleaved_dv = true;
    // The first walk of the list gets here and takes the video. On the second walk one stream is
    // taken, and the sound branch below is reached instead.
    if (globals.streams_taken == 0) {
      MainHeader& main = globals.main_header;
      if (main.width == 0) main.width = kDVWidth;
      // Used when the main header gives no height: a rate of 30000 means 525 lines, any other rate
      // 625.
      if (main.height == 0) main.height = header.rate == kDV525LineRate ? kDV525LineHeight : kDV625LineHeight;
      return TakeVideoStream(globals, header, track, expected);
    }
    if (globals.video_track && !globals.sound_track) {
      return TakeSoundStream(globals, header, track, expected, globals.video_stream);
    }
    return ResultOK;
  }
  if (header.type == kSoundStream && !globals.sound_track) {
    return TakeSoundStream(globals, header, track, expected, StreamNumber(globals.stream_lists));
  }
  return ResultOK;
}

// Keeps {absolute data offset, size word} for each entry of the first standard index that the super
// index names.
ResultCode ReadIndexChunk(EatAVIGlobals& globals, Track track) {
  SuperIndexHeader super = {};
  if (const ResultCode error = AVIReadRecord(globals, super)) return error;
  if (super.index_subtype != kSuperIndexSubtype) return ResultOK;
  uint32_t first_index = 0;
  if (const ResultCode error = AVIReadLong(globals, first_index)) return error;
  AVISetPosition(globals, first_index);
  StandardIndexHeader index = {};
  if (const ResultCode error = AVIReadRecord(globals, index)) return error;
  // The kept pairs have 32-bit offsets, so a base above 4 GB cannot be held, and an entry needs at
  // least two longs to supply an offset and a size.
  if (index.base_offset_high != 0 || index.longs_per_entry <= 1) return ResultOK;

  const uint64_t entry_bytes = uint64_t{index.longs_per_entry} * sizeof(uint32_t);
  const uint64_t bytes = entry_bytes * index.entries_in_use;
  // Checked before anything is allocated, so a damaged entry count cannot ask for memory that the
  // file could not fill: 1000 entries of two longs need 8000 bytes.
  if (!AVIFileHolds(globals, bytes)) return ErrEndOfFile;
  // The media comes from the stream header, which therefore has to precede the super index in its
  // list.
  const Media media = TrackMedia(track);
  if (!media) return ErrTrackMissing;
  FourCharTag type = 0;
  MediaHandlerType(media, &type, nullptr, nullptr);
  uint32_t*** kept = type == kSoundMediaType   ? &globals.sound_pairs
                     : type == kVideoMediaType ? &globals.video_pairs
                                               : nullptr;
  if (!kept) return ResultOK;

  OwnedBlock<uint32_t> pairs(NewMovableBlock(index.entries_in_use * size_t{2} * sizeof(uint32_t)));
  if (!pairs) return LastMemoryError();
  TemporaryBlock<uint8_t> entries(static_cast<size_t>(entry_bytes));
  if (!entries) return LastMemoryError();
  uint32_t* pair = *pairs.Get();
  // Entries are read whole, but only their first two longs are kept. With a base of 4096, an entry
  // offset of 512 is stored as 4608.
  for (uint32_t entry = 0; entry < index.entries_in_use; ++entry) {
    if (const ResultCode error = AVIReadAt(globals, static_cast<uint32_t>(entry_bytes), entries.Get())) {
      return error;
    }
    *pair++ = index.base_offset_low + LoadLittle32(entries.Get());
    *pair++ = LoadLittle32(entries.Get() + sizeof(uint32_t));
  }
  // Replaced only after the last entry was read; an earlier failure leaves the previous pairs in
  // place.
  FreeBlock(*kept);
  *kept = pairs.Release();
  return ResultOK;
}

// A standard index still on its way is noted, or its stream would be left without samples.
ResultCode AVIReadIndexChunk(EatAVIGlobals& globals, uint32_t, FourCharTag, Movie, Track track) {
  const ResultCode result = ReadIndexChunk(globals, track);
  if (result == ErrDataOutOfRange) globals.stream_index_awaited = true;
  return result;
}

ResultCode AVIReadStrayChunk(EatAVIGlobals&, uint32_t, FourCharTag, Movie, Track) { return ResultOK; }

constexpr std::array kStreamListHandlers = {
    AVIChunkHandlerEntry{kStreamHeaderId, AVIReadStreamHeader},
    AVIChunkHandlerEntry{kStreamFormatId, AVIReadStreamFormat},
    AVIChunkHandlerEntry{kSuperIndexId, AVIReadIndexChunk},
    AVIChunkHandlerEntry{kVideoPropertiesId, AVIReadStrayChunk},
};

// An interleaved DV stream list is walked twice: once for its video, once for its sound.
ResultCode AVIReadStreamList(EatAVIGlobals& globals, uint32_t, FourCharTag, Movie movie, Track) {
  const Wide64 list = AVIGetPosition(globals);
  // Only stream lists count towards the stream numbers; other lists of the header make no stream.
  FourCharTag type = 0;
  // Peeks at the list's type, then goes back, since the walk starts from that same position.
  const bool is_stream_list = AVIReadFourCC(globals, type) == ResultOK && type == kStreamList;
  AVISetPosition(globals, list);
  // A list that makes no stream leaves no track, so that lists without streams cannot use up the tracks
  // that a movie may have before the streams after them come.
  const auto walk_with_new_track = [&] {
    const Track track = CreateMovieTrack(movie, 0, 0, 0);
    if (!track && LastMovieError() == ErrOutOfMemory) return ErrOutOfMemory;
    const ResultCode walked = AVIWalkList(globals, movie, track, kStreamList, kStreamListHandlers);
    // Done after a failed walk too, so a damaged list leaves no empty track behind.
    if (track && !TrackMedia(track)) DestroyMovieTrack(track);
    return walked;
  };
  ResultCode result = walk_with_new_track();
  // The first walk took the DV video and nothing else is taken yet. This has to precede the count
  // below, so that both walks see the same stream number.
  if (!result && globals.interleaved_dv && globals.streams_taken == 1) {
    AVISetPosition(globals, list);
    result = walk_with_new_track();
  }
  // Counts lists whose stream was not taken or whose walk failed, because the file numbers its
  // chunks by list: a video list after an ignored one is still stream "01".
  if (is_stream_list) ++globals.stream_lists;
  return result;
}

constexpr std::array kHeaderListHandlers = {
    AVIChunkHandlerEntry{kMainHeaderId, AVIReadMainHeader},
    AVIChunkHandlerEntry{kListId, AVIReadStreamList},
};

ResultCode AVIAddInfoUserData(EatAVIGlobals& globals, uint32_t size, FourCharTag id, Movie movie, Track) {
  // Size 0 is refused first, as `size - 1` would wrap. The last byte is the text's closing zero
  // and is left out: a chunk of 5 bytes gives 4 characters.
  if (size == 0 || !AVIFileHolds(globals, size - 1)) return ErrEndOfFile;
  OwnedBlock<> text(NewMovableBlock(size - 1));
  if (!text) return LastMemoryError();
  {
    const BlockLock lock(text.Get());
    if (const ResultCode error = AVIReadAt(globals, size - 1, *text.Get())) return error;
  }
  if (const ResultCode error = ConvertTextBlockEncoding(text.Get(), kWesternText, 0)) return error;
  return AddUserDataTextItem(MovieUserData(movie), text.Get(), AVIInfoUserDataType(id), 1, 0);
}

constexpr std::array kInfoListHandlers = {AVIChunkHandlerEntry{kAnyChunk, AVIAddInfoUserData}};

}  // namespace

ResultCode AVIReadHeaderList(EatAVIGlobals& globals, Movie movie) {
  // From the "LIST" id to the list's type, where the walk begins.
  AVISkip(globals, kChunkHeaderBytes);
  return AVIWalkList(globals, movie, nullptr, kHeaderList, kHeaderListHandlers);
}

FourCharTag AVIInfoUserDataType(FourCharTag id) {
  struct Named {
    FourCharTag id, type;
  };
  // The copyright sign and a name: "©nam", "©src", "©fmt", "©cpy", "©day", "©inf".
  constexpr std::array kNamed = {
      Named{"INAM"_tag, 0xA96E616D}, Named{"ISRC"_tag, 0xA9737263}, Named{"IMED"_tag, 0xA9666D74},
      Named{"ICOP"_tag, 0xA9637079}, Named{"ICRD"_tag, 0xA9646179}, Named{"ISBJ"_tag, 0xA9696E66},
  };
  // Without the table "INAM" would fall through to "©NAM", whose capitals make it a different type
  // from "©nam".
  for (const Named& named : kNamed) {
    if (named.id == id) return named.type;
  }
  constexpr FourCharTag kCopyrightSign = 0xA9000000;
  // The first letter gives way to the sign: "IART", 0x49415254, becomes 0xA9415254, "©ART".
  return kCopyrightSign | (id & 0xFFFFFF);
}

void AVIReadInfoList(EatAVIGlobals& globals, Wide64 start, uint32_t length) {
  if (AVIFindList(globals, start, length, kInfoList)) return;
  AVISkip(globals, kChunkHeaderBytes);
  // The result is dropped, so a bad text does not fail the import. The texts go to
  // `globals.movie`, so this has to run before the end of the import clears it.
  AVIWalkList(globals, globals.movie, nullptr, kInfoList, kInfoListHandlers);
}

}  // namespace ferrolink::avi
