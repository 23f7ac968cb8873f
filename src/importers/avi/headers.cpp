#include "importers/avi/headers.h"

#include <algorithm>
#include <array>

#include "frame/guards.h"
#include "importers/avi/descriptions.h"
#include "importers/avi/reader.h"

namespace ferrolink::avi {
namespace {

constexpr int32_t kUnchosenVideoScale = 1000000;  // Until the video format sets the frame rate.
constexpr Fixed8 kFullLoudness = 0x100;
constexpr uint32_t kDefaultDVWidth = 720;
constexpr uint32_t kDV525LineHeight = 480;
constexpr uint32_t kDV625LineHeight = 576;
constexpr uint32_t kDV525LineRate = 30000;
constexpr uint32_t kWesternText = 0x500;  // The encoding of `INFO` texts.

ResultCode AVIReadMainHeader(EatAVIGlobals& storage, uint32_t size, FourCharTag, Movie, Track) {
  if (size != sizeof(MainHeader)) return ErrBadParameter;
  if (const ResultCode error = AVIReadRecord(storage, storage.main_header)) return error;
  storage.index_offsets_relative = !(storage.main_header.flags & (kHasIndex | kTrustChunkType));
  return ResultOK;
}

// The stream's length in the movie's time scale.
TimeValue ExpectedDuration(const StreamHeader& header, Movie movie) {
  TimeStampRecord time = {.value = static_cast<Wide64>(uint64_t{header.scale} * header.length),
                          .scale = static_cast<int32_t>(std::min<uint32_t>(header.rate, INT32_MAX))};
  ConvertTimeRecordScale(&time, MovieTimeScale(movie));
  return static_cast<TimeValue>(std::clamp<Wide64>(time.value, 0, INT32_MAX));
}

// A stream whose track the host will not give media is left out, but a lack of memory is answered, or
// the movie would lose the stream without a word.
ResultCode MediaRefusal() {
  const ResultCode error = LastMovieError();
  return error == ErrOutOfMemory ? error : ResultOK;
}

ResultCode TakeVideoStream(EatAVIGlobals& storage, const StreamHeader& header, Track track,
                           TimeValue expected) {
  const MainHeader& main = storage.main_header;
  SetTrackSize(track, static_cast<Fixed16>(main.width << 16), static_cast<Fixed16>(main.height << 16));
  if (!CreateTrackMedia(track, kVideoMediaType, kUnchosenVideoScale, storage.reference,
                        storage.reference_type)) {
    return MediaRefusal();
  }
  storage.video_header = header;
  storage.video_track = track;
  storage.video_stream = StreamNumber(storage.stream_lists);
  ++storage.streams_taken;
  storage.expected_video_duration = expected;
  return ResultOK;
}

ResultCode TakeSoundStream(EatAVIGlobals& storage, const StreamHeader& header, Track track,
                           TimeValue expected, uint16_t number) {
  SetTrackLoudness(track, kFullLoudness);
  const auto scale = static_cast<int32_t>(std::min<uint32_t>(header.rate, INT32_MAX));
  if (!CreateTrackMedia(track, kSoundMediaType, scale, storage.reference, storage.reference_type)) {
    return MediaRefusal();
  }
  storage.sound_header = header;
  storage.sound_track = track;
  storage.sound_stream = number;
  ++storage.streams_taken;
  storage.expected_sound_duration = expected;
  return ResultOK;
}

ResultCode AVIReadStreamHeader(EatAVIGlobals& storage, uint32_t, FourCharTag, Movie movie, Track track) {
  StreamHeader header = {};
  if (const ResultCode error = AVIReadRecord(storage, header)) return error;
  header.type = Swap32(header.type);
  header.handler = Swap32(header.handler);
  const TimeValue expected = ExpectedDuration(header, movie);
  if (storage.stream_lists >= kMaxStreamNumbers) return ResultOK;

  if (header.type == kVideoStream && !storage.video_track) {
    return TakeVideoStream(storage, header, track, expected);
  }
  if (header.type == kInterleavedDVStream) {
    storage.interleaved_dv = true;
    if (storage.streams_taken == 0) {
      MainHeader& main = storage.main_header;
      if (main.width == 0) main.width = kDefaultDVWidth;
      if (main.height == 0) main.height = header.rate == kDV525LineRate ? kDV525LineHeight : kDV625LineHeight;
      return TakeVideoStream(storage, header, track, expected);
    }
    if (storage.video_track && !storage.sound_track) {
      return TakeSoundStream(storage, header, track, expected, storage.video_stream);
    }
    return ResultOK;
  }
  if (header.type == kSoundStream && !storage.sound_track) {
    return TakeSoundStream(storage, header, track, expected, StreamNumber(storage.stream_lists));
  }
  return ResultOK;
}

// Keeps {absolute data offset, size word} for each entry of the first standard index that the super
// index names.
ResultCode AVIReadIndexChunk(EatAVIGlobals& storage, uint32_t, FourCharTag, Movie, Track track) {
  SuperIndexHeader super = {};
  if (const ResultCode error = AVIReadRecord(storage, super)) return error;
  if (super.index_subtype != kSuperIndexSubtype) return ResultOK;
  uint32_t first_index = 0;
  if (const ResultCode error = AVIReadLong(storage, first_index)) return error;
  AVISetPosition(storage, first_index);
  StandardIndexHeader index = {};
  if (const ResultCode error = AVIReadRecord(storage, index)) return error;
  if (index.base_offset_high != 0 || index.longs_per_entry <= 1) return ResultOK;

  const uint64_t entry_bytes = uint64_t{index.longs_per_entry} * sizeof(uint32_t);
  const uint64_t bytes = entry_bytes * index.entries_in_use;
  if (!AVIFileHolds(storage, bytes)) return ErrEndOfFile;
  const Media media = TrackMedia(track);
  if (!media) return ErrTrackMissing;
  FourCharTag type = 0;
  MediaHandlerType(media, &type, nullptr, nullptr);
  uint32_t*** kept = type == kSoundMediaType   ? &storage.sound_pairs
                     : type == kVideoMediaType ? &storage.video_pairs
                                               : nullptr;
  if (!kept) return ResultOK;

  OwnedBlock<uint32_t> pairs(NewMovableBlock(index.entries_in_use * size_t{2} * sizeof(uint32_t)));
  if (!pairs) return LastMemoryError();
  TemporaryBlock<uint8_t> entries(static_cast<size_t>(entry_bytes));
  if (!entries) return LastMemoryError();
  uint32_t* pair = *pairs.Get();
  for (uint32_t entry = 0; entry < index.entries_in_use; ++entry) {
    if (const ResultCode error = AVIReadAt(storage, static_cast<uint32_t>(entry_bytes), entries.Get())) {
      return error;
    }
    *pair++ = index.base_offset_low + LoadLittle32(entries.Get());
    *pair++ = LoadLittle32(entries.Get() + sizeof(uint32_t));
  }
  FreeBlock(*kept);
  *kept = pairs.Release();
  return ResultOK;
}

ResultCode AVIReadStrayChunk(EatAVIGlobals&, uint32_t, FourCharTag, Movie, Track) { return ResultOK; }

constexpr std::array kStreamListHandlers = {
    AVIChunkHandlerEntry{kStreamHeaderId, AVIReadStreamHeader},
    AVIChunkHandlerEntry{kStreamFormatId, AVIReadStreamFormat},
    AVIChunkHandlerEntry{kSuperIndexId, AVIReadIndexChunk},
    AVIChunkHandlerEntry{kVideoPropertiesId, AVIReadStrayChunk},
};

// An interleaved DV stream list is walked twice: once for its video, once for its sound.
ResultCode AVIReadStreamList(EatAVIGlobals& storage, uint32_t, FourCharTag, Movie movie, Track) {
  const Wide64 list = storage.read_position;
  // Only stream lists count towards the stream numbers; other lists of the header make no stream.
  FourCharTag type = 0;
  const bool is_stream_list = AVIReadFourCC(storage, type) == ResultOK && type == kStreamList;
  AVISetPosition(storage, list);
  // A list that makes no stream leaves no track, so that lists without streams cannot use up the tracks
  // that a movie may have before the streams after them come.
  const auto walk_with_new_track = [&] {
    const Track track = CreateMovieTrack(movie, 0, 0, 0);
    if (!track && LastMovieError() == ErrOutOfMemory) return ErrOutOfMemory;
    const ResultCode walked = AVIWalkList(storage, movie, track, kStreamList, kStreamListHandlers);
    if (track && !TrackMedia(track)) DestroyMovieTrack(track);
    return walked;
  };
  ResultCode result = walk_with_new_track();
  if (!result && storage.interleaved_dv && storage.streams_taken == 1) {
    AVISetPosition(storage, list);
    result = walk_with_new_track();
  }
  if (is_stream_list) ++storage.stream_lists;
  return result;
}

constexpr std::array kHeaderListHandlers = {
    AVIChunkHandlerEntry{kMainHeaderId, AVIReadMainHeader},
    AVIChunkHandlerEntry{kListId, AVIReadStreamList},
};

ResultCode AVIAddInfoUserData(EatAVIGlobals& storage, uint32_t size, FourCharTag id, Movie movie, Track) {
  if (size == 0 || !AVIFileHolds(storage, size - 1)) return ErrEndOfFile;
  OwnedBlock<> text(NewMovableBlock(size - 1));
  if (!text) return LastMemoryError();
  {
    const BlockLock lock(text.Get());
    if (const ResultCode error = AVIReadAt(storage, size - 1, *text.Get())) return error;
  }
  if (const ResultCode error = ConvertTextBlockEncoding(text.Get(), kWesternText, 0)) return error;
  return AddUserDataTextItem(MovieUserData(movie), text.Get(), AVIInfoUserDataType(id), 1, 0);
}

constexpr std::array kInfoListHandlers = {AVIChunkHandlerEntry{kAnyChunk, AVIAddInfoUserData}};

}  // namespace

ResultCode AVIReadHeaderList(EatAVIGlobals& storage, Movie movie) {
  AVISkip(storage, kChunkHeaderBytes);
  return AVIWalkList(storage, movie, nullptr, kHeaderList, kHeaderListHandlers);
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
  for (const Named& named : kNamed) {
    if (named.id == id) return named.type;
  }
  constexpr FourCharTag kCopyrightSign = 0xA9000000;
  return kCopyrightSign | (id & 0xFFFFFF);
}

void AVIReadInfoList(EatAVIGlobals& storage, Wide64 start, uint32_t length) {
  if (AVIFindList(storage, start, length, kInfoList)) return;
  AVISkip(storage, kChunkHeaderBytes);
  AVIWalkList(storage, storage.movie, nullptr, kInfoList, kInfoListHandlers);
}

}  // namespace ferrolink::avi
