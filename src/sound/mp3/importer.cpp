// The MP3 importer's selectors, its life, the import call and the idle calls that finish a progressive one.
#include "sound/mp3/importer.h"

#include <algorithm>

#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/movie_import.h"
#include "frame/selector_table.h"
#include "frame/sound_decompressor.h"
#include "sound/mp3/frame_sync.h"
#include "sound/mp3/stream_summary.h"
#include "sound/mp3/tags.h"

namespace ferrolink::mp3 {

ResultCode ReadAt(ComponentInstance handler, void* to, uint32_t offset, uint32_t count) {
  return DataHandlerQueueRead(handler, to, offset, count, 0, 0, nullptr);
}

uint32_t ArrivedTo(const mp3ImportGlobals& globals) {
  uint32_t available = 0;
  if (globals.data_local || DataHandlerAvailableSize(globals.data_handler, &available)) {
    return globals.file_size;
  }
  return std::min(available, globals.file_size);
}

void MoveOn(mp3ImportGlobals& globals, uint32_t bytes) {
  globals.read_offset += bytes;
  globals.bytes_scanned += bytes;
  globals.bytes_left -= bytes;
}

namespace {

using namespace MovieImportCalls;

constexpr uint32_t kImporterVersion = 0x0001000C;
constexpr int16_t kMIMEListResource = -18206;
constexpr uint32_t kCheckBytes = 4096;
constexpr uint32_t kLargestTagBuffer = 98304;
constexpr uint32_t kSmallerTagBuffer = 32768;
constexpr uint32_t kBytesImportedAtOnce = 0xA00000;  // Of a local file that may finish in idle calls.
constexpr uint32_t kPassesBetweenAnnouncements = 10;
constexpr FourCharTag kNullReferenceType = "null"_tag;
constexpr uint8_t kValidData = 0x80;

// How much of the file is the stream: it starts at the input offset, after the version 2 tag.
struct StreamExtent {
  uint32_t file_size;
  uint32_t tag_size;
  uint32_t stream_bytes;
};

ResultCode MeasureFile(const mp3ImportGlobals& globals, ComponentInstance handler, StreamExtent& extent) {
  extent = {};
  if (const ResultCode error = DataHandlerFileSize(handler, &extent.file_size)) return error;
  if (globals.input_limit) extent.file_size = std::min(extent.file_size, globals.input_limit);
  extent.stream_bytes = extent.file_size - std::min(globals.input_offset, extent.file_size);
  return ResultOK;
}

// A header that cannot be read is taken for none.
void MeasureTag(const mp3ImportGlobals& globals, ComponentInstance handler, StreamExtent& extent) {
  uint8_t header[kID3v2HeaderBytes];
  if (extent.stream_bytes > sizeof header && !ReadAt(handler, header, globals.input_offset, sizeof header)) {
    extent.tag_size = std::min(ID3v2TagSize(header), extent.stream_bytes);
    extent.stream_bytes -= extent.tag_size;
  }
}

// The version 2 tag is measured from its header, so the stream starts once that has arrived.
bool TagHeaderArrived(const mp3ImportGlobals& globals) {
  const uint32_t stream_bytes = globals.file_size - std::min(globals.input_offset, globals.file_size);
  return stream_bytes <= kID3v2HeaderBytes || ArrivedTo(globals) >= globals.input_offset + kID3v2HeaderBytes;
}

void MeasureTagOfStream(mp3ImportGlobals& globals) {
  StreamExtent extent = {.file_size = globals.file_size, .stream_bytes = globals.stream_bytes};
  MeasureTag(globals, globals.data_handler, extent);
  globals.stream_bytes = extent.stream_bytes;
  globals.stream_start = globals.input_offset + extent.tag_size;
  globals.tag_measured = true;
}

// Reads the texts of the version 2 tag. Large tags go into a block of their own, as much of them as memory
// allows.
void ReadID3v2(mp3ImportGlobals& globals) {
  const uint32_t tag_size = globals.stream_start - globals.input_offset;
  if (tag_size == 0) return;
  Handle large = nullptr;
  if (tag_size > kBuiltInBufferBytes) {
    ResultCode status = ResultOK;
    large = NewLargeMovableBlock(std::min(tag_size, kLargestTagBuffer), &status);
    if (!large && tag_size > kSmallerTagBuffer) large = NewLargeMovableBlock(kSmallerTagBuffer, &status);
  }
  const OwnedBlock<> block(large);
  if (large) LockMovableBlock(large);  // Freed, not unlocked.
  std::span<uint8_t> tag = large ? std::span<uint8_t>(*large, MovableBlockSize(large))
                                 : std::span<uint8_t>(globals.built_in_buffer);
  tag = tag.first(std::min<size_t>(tag.size(), tag_size));
  if (ReadAt(globals.data_handler, tag.data(), globals.input_offset, static_cast<uint32_t>(tag.size())))
    return;
  mp3ImportReadID3v2(tag, MovieUserData(globals.movie));
}

void ReadID3v1(const mp3ImportGlobals& globals, Movie movie) {
  uint8_t tag[kID3v1Bytes];
  if (globals.file_size < sizeof tag) return;
  if (ReadAt(globals.data_handler, tag, globals.file_size - sizeof tag, sizeof tag)) return;
  mp3ImportReadID3v1(tag, MovieUserData(movie));
}

void mp3ImportReadDone(void*, Slot reference, ResultCode status) {
  auto& globals = *reinterpret_cast<mp3ImportGlobals*>(reference);
  globals.read_status = status;
  globals.read_pending = false;
}

void FreeBatch(mp3ImportGlobals& globals) {
  if (globals.batch) FreeFixedBlock(std::exchange(globals.batch, nullptr));
  globals.batch_count = 0;
}

// What only an import that is under way needs.
void EndImport(mp3ImportGlobals& globals) {
  FreeBlock(globals.description);
  FreeBlock(globals.reference);
  globals.awaiting_summary = false;
  globals.awaiting_end = false;
  FreeBatch(globals);
  if (globals.data_handler && globals.read_pending)
    DataHandlerCompleteRead(globals.data_handler, globals.buffer, true);
  ReleaseInstance(globals.data_handler);
  globals.bytes_left = 0;
}

ResultCode mp3ImportOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<mp3ImportGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->self = self;
  globals->file_size = UINT32_MAX;
  globals->buffer = globals->built_in_buffer;
  globals->buffer_size = kBuiltInBufferBytes;
  globals->read_done = mp3ImportReadDone;
  globals->variable_rates_allowed = SoundSystemIsAtLeast(3, 0x60);
  return ResultOK;
}

ResultCode mp3ImportClose(mp3ImportGlobals* globals) {
  if (!globals) return ResultOK;
  EndImport(*globals);
  if (globals->movie) RemovePlaceholderTrack(globals->movie, globals->placeholder);
  FreeBlock(globals->large_buffer);
  FreeFixedBlock(globals);
  return ResultOK;
}

uint32_t mp3ImportVersion(mp3ImportGlobals&) { return kImporterVersion; }

ResultCode mp3ImportLimitInputRange(mp3ImportGlobals* globals, uint32_t offset, uint32_t limit) {
  if (!globals) return ErrBadParameter;
  globals->input_offset = offset;
  globals->input_limit = limit;
  return ResultOK;
}

ResultCode mp3ImportListMIMETypes(mp3ImportGlobals& globals, AtomContainer* types) {
  if (!types) return ErrBadParameter;
  return LoadComponentResource(globals.self, kMIMEResourceType, kMIMEListResource, types);
}

// ---- The import

// Scans pieces of the stream while the call may. Answers whether the frames have come to their end.
void ScanPieces(mp3ImportGlobals& globals, Media media, bool streaming, bool may_idle_later) {
  while (globals.bytes_left > 0) {
    const uint32_t count = std::min(globals.bytes_left, globals.buffer_size);
    const ByteSpan piece(globals.buffer, count);
    if (count < kFrameHeaderBytes ||
        ReadAt(globals.data_handler, globals.buffer, globals.read_offset, count)) {
      if (!streaming) globals.bytes_left = 0;
      return;
    }
    const int32_t consumed = mp3ImportScanFrames(globals, media, piece);
    if (consumed <= 0 || static_cast<uint32_t>(consumed) > count) {
      globals.bytes_left = 0;
      return;
    }
    MoveOn(globals, static_cast<uint32_t>(consumed));
    if (globals.total_frames == 0 && (streaming || may_idle_later)) {
      globals.total_frames = CountFrames(globals, media, piece);
    }
    if (streaming || (may_idle_later && globals.bytes_scanned >= kBytesImportedAtOnce)) return;
  }
}

// Asks for the next piece to be on its way before the next idle call reads it.
void RequestNextPiece(mp3ImportGlobals& globals) {
  if (!ComponentSupportsSelectorCall(globals.data_handler, DataHandlerCalls::kReadLater)) return;
  const Wide64 offset = globals.read_offset;
  globals.read_pending = true;
  if (DataHandlerReadLater(globals.data_handler, globals.buffer,
                           std::min(globals.bytes_left, globals.buffer_size), &offset, globals.read_done,
                           reinterpret_cast<Slot>(&globals))) {
    globals.read_pending = false;
  }
}

// Places what has been added to the media and not yet to the track: at the import's time first, then at
// the end.
ResultCode PlaceUnplaced(mp3ImportGlobals& globals) {
  const TimeValue duration = std::exchange(globals.unplaced, 0);
  if (duration <= 0) return ResultOK;
  const TimeValue start = globals.placed ? kNoTime : globals.import_time;
  const ResultCode error = PlaceMediaInTrack(globals.track, start, globals.placed, duration, kNormalRate);
  if (!error) globals.placed += duration;
  return error;
}

// A track that stands for the whole stream while only its start is in the sound track, so that the movie
// has its final length from the start.
ResultCode MakePlaceholderTrack(mp3ImportGlobals& globals, Media sound) {
  const int32_t frame_samples = SamplesPerFrame(globals.stream.sample_rate);
  const TimeValue duration =
      static_cast<TimeValue>(std::min<uint32_t>(globals.total_frames, INT32_MAX / frame_samples)) *
      frame_samples;
  const OwnedBlock<> nowhere(NewMovableBlock(0));
  if (!nowhere) return LastMemoryError();
  globals.placeholder = CreateMovieTrack(globals.movie, 0, 0, 0);
  if (const ResultCode error = LastMovieError()) return error;
  const Media media = CreateTrackMedia(globals.placeholder, kGenericMediaType, MediaTimeScale(sound),
                                       nowhere.Get(), kNullReferenceType);
  if (const ResultCode error = LastMovieError()) return error;
  ResultCode error = AppendMediaSampleReference(media, 0, 1, duration, globals.description, 1, 0, nullptr);
  if (!error) error = PlaceMediaInTrack(globals.placeholder, globals.import_time, 0, duration, kNormalRate);
  if (error) return error;
  globals.placeholder_duration = duration;
  globals.start_tick = EventTickCount();
  globals.placed_at_start = globals.placed;
  return ResultOK;
}

// A variable-rate stream has a reference for each frame, and may finish in idle calls.
ResultCode ImportVariableRate(mp3ImportGlobals& globals, Media media, FourCharTag type, uint32_t flags,
                              uint32_t& results) {
  const bool streaming = (flags & kImportWithIdle) && !globals.data_local;
  const bool may_idle_later = (flags & kImportWithIdle) && globals.data_local && type != kBlockReferenceType;
  if (globals.data_local && !globals.large_buffer) {
    globals.large_buffer = NewMovableBlock(kLargeBufferBytes);
    if (globals.large_buffer) LockMovableBlock(globals.large_buffer);
  }
  if (globals.data_local && globals.large_buffer) {
    globals.buffer = *globals.large_buffer;
    globals.buffer_size = kLargeBufferBytes;
  }
  globals.batch_capacity =
      std::max<uint32_t>(globals.stream.sample_rate / (2 * SamplesPerFrame(globals.stream.sample_rate)), 1);
  globals.batch =
      static_cast<SampleRefRecord*>(NewFixedBlock(globals.batch_capacity * sizeof(SampleRefRecord)));
  if (!globals.batch) return LastMemoryError();
  globals.bytes_left = globals.file_size - globals.read_offset;

  ScanPieces(globals, media, streaming, may_idle_later);
  if (const ResultCode error = FlushBatch(globals, media)) return error;
  globals.unplaced = globals.recorded - globals.placed;
  const bool idling = globals.bytes_left > 0;
  if (idling) {
    results |= kImportNeedsIdles;
    RequestNextPiece(globals);
  } else {
    FreeBatch(globals);
  }
  if (const ResultCode error = PlaceUnplaced(globals)) return error;
  return idling && globals.total_frames ? MakePlaceholderTrack(globals, media) : ResultOK;
}

// A track with no sample would make a movie with nothing in it, which a caller would take for a success. It
// arises when the frames that follow the first ones do not match the summary of them, as when a stream
// changes its rate, channels or version part-way.
ResultCode RefuseEmptyTrack(const mp3ImportGlobals& globals) {
  return MediaSampleCount(TrackMedia(globals.track)) > 0 ? ResultOK : ErrCannotImport;
}

// Opens the data and measures them. The version 2 tag is measured apart, once its header has arrived.
ResultCode OpenData(mp3ImportGlobals& globals, Handle reference, FourCharTag type) {
  ResultCode error = OpenDataHandlerForReference(reference, type, nullptr, 0, MovieTimeBase(globals.movie),
                                                 kDataHandlerCanRead, &globals.data_handler);
  if (!error) error = DataHandlerOpenReading(globals.data_handler);
  if (error) return error;
  uint32_t info = 0;
  globals.data_local =
      globals.called_locally ||
      (!DataHandlerReportInfoFlags(globals.data_handler, &info) && (info & kDataNeverStream)) ||
      !ComponentSupportsSelectorCall(globals.data_handler, DataHandlerCalls::kAvailableSize);

  StreamExtent extent;
  if (const ResultCode failure = MeasureFile(globals, globals.data_handler, extent)) return failure;
  globals.file_size = extent.file_size;
  globals.stream_bytes = extent.stream_bytes;
  globals.stream_start = globals.input_offset;
  return ResultOK;
}

// The stream is described from its first 8192 bytes after the tag, or from all of a shorter one.
uint32_t SummaryBytes(const mp3ImportGlobals& globals) {
  return std::min<uint32_t>(globals.stream_bytes, kBuiltInBufferBytes);
}

// How many of the bytes that describe the stream have arrived, of data that stream.
uint32_t SummaryBytesArrived(const mp3ImportGlobals& globals) {
  const uint32_t arrived = ArrivedTo(globals);
  return std::min(SummaryBytes(globals), arrived - std::min(arrived, globals.stream_start));
}

// Whether the tag and the bytes that describe the stream are all at hand. The tag is measured as soon as its
// header has come.
bool StreamCanBeDescribed(mp3ImportGlobals& globals) {
  if (!globals.tag_measured) {
    if (!TagHeaderArrived(globals)) return false;
    MeasureTagOfStream(globals);
  }
  return SummaryBytesArrived(globals) >= SummaryBytes(globals);
}

// Describes the stream from its first frames, once all the bytes that it takes have come.
ResultCode DescribeStream(mp3ImportGlobals& globals, uint32_t& data_start) {
  const uint32_t count = SummaryBytes(globals);
  if (const ResultCode failure =
          ReadAt(globals.data_handler, globals.built_in_buffer, globals.stream_start, count)) {
    return failure;
  }
  Mp3WaveFormat format;
  const int32_t first_frame = mp3ImportScanStream(
      {globals.built_in_buffer, count}, format, globals.variable_rates_allowed, /*compute_block_size=*/true);
  if (first_frame < 0) return ErrCannotImport;
  data_start = globals.stream_start + static_cast<uint32_t>(first_frame);
  globals.stream = ParametersOf(format);
  return MakeImportDescription(format, globals.description);
}

// Whether all the bytes of the data have arrived; data that cannot tell are taken to be whole.
bool StreamArrived(const mp3ImportGlobals& globals) { return ArrivedTo(globals) >= globals.file_size; }

// A constant-rate stream has a reference for each run of packets. One on its way, when the import may go on
// in idle calls, has the runs of the frames that have arrived, and the others as they come.
ResultCode ImportConstantRate(mp3ImportGlobals& globals, Media media, uint32_t data_start, uint32_t flags,
                              uint32_t& results) {
  globals.walk.in_idle_calls = (flags & kImportWithIdle) && !StreamArrived(globals);
  ResultCode error = ResultOK;
  if (globals.walk.in_idle_calls) {
    StartConstantWalk(globals, data_start);
    bool ended = false;
    error = WalkArrivedFrames(globals, media, 0, ended);
    if (!ended) results |= kImportNeedsIdles;
  } else {
    error = WalkWholeConstantRate(globals, media, data_start);
    globals.unplaced = MediaDuration(media);
  }
  if (!error) error = PlaceUnplaced(globals);
  return error;
}

// Makes the track from the stream, once the bytes that describe it are at hand.
ResultCode ImportStream(mp3ImportGlobals& globals, Handle reference, FourCharTag type, uint32_t flags,
                        uint32_t& results) {
  uint32_t data_start = 0;
  if (const ResultCode error = DescribeStream(globals, data_start)) return error;

  globals.track = CreateMovieTrack(globals.movie, 0, 0, kFullVolume);
  if (const ResultCode error = LastMovieError()) return error;
  const Media media = CreateTrackMedia(globals.track, kSoundMediaType,
                                       static_cast<int32_t>(globals.stream.sample_rate), reference, type);
  if (const ResultCode error = LastMovieError()) return error;
  SetTrackEnabledState(globals.track, true);

  ResultCode error = ResultOK;
  if (globals.stream.flags & Mp3WaveFormat::kVariableBitRate) {
    globals.read_offset = data_start;
    error = ImportVariableRate(globals, media, type, flags, results);
  } else {
    error = ImportConstantRate(globals, media, data_start, flags, results);
  }
  // An import that goes on in idle calls may have nothing yet; it is judged when its frames end.
  const bool frames_ended = !(results & kImportNeedsIdles);
  if (!error && frames_ended) error = RefuseEmptyTrack(globals);
  if (error) return error;
  // The version 1 tag is at the end of the data: read when they are at hand, or have all come by now. An
  // import that may wait for the rest of them does so.
  if (globals.data_local || (frames_ended && StreamArrived(globals))) {
    ReadID3v1(globals, globals.movie);
  } else if (frames_ended && (flags & kImportWithIdle)) {
    globals.awaiting_end = true;
    results |= kImportNeedsIdles;
  }
  return ResultOK;
}

// Data on their way that have not yet brought their version 2 tag and what describes the stream: the track
// waits for idle calls.
ResultCode AwaitSummary(mp3ImportGlobals& globals, Handle reference, FourCharTag type, uint32_t& results) {
  // Made before the copy, which a moved reference would spoil.
  const size_t size = MovableBlockSize(reference);
  globals.reference = NewMovableBlock(size);
  if (!globals.reference) return LastMemoryError();
  CopyBytes(*reference, *globals.reference, size);
  globals.reference_type = type;
  globals.awaiting_summary = true;
  globals.bytes_left = globals.file_size - std::min(globals.file_size, globals.stream_start);
  results |= kImportNeedsIdles;
  return ResultOK;
}

ResultCode Import(mp3ImportGlobals& globals, Handle reference, FourCharTag type, uint32_t flags,
                  uint32_t& results) {
  if (const ResultCode error = OpenData(globals, reference, type)) return error;
  // The stream is described only from all the bytes that describe it. An import that may not wait for them is
  // told that they are on their way.
  if (!StreamCanBeDescribed(globals)) {
    return flags & kImportWithIdle ? AwaitSummary(globals, reference, type, results) : ErrDataOutOfRange;
  }
  ReadID3v2(globals);
  return ImportStream(globals, reference, type, flags, results);
}

// What a failed import made goes, so long as it has not been handed out.
void DiscardTracks(mp3ImportGlobals& globals) {
  if (globals.placeholder) RemovePlaceholderTrack(globals.movie, globals.placeholder);
  if (globals.track) DestroyMovieTrack(std::exchange(globals.track, nullptr));
}

ResultCode mp3ImportFromReference(mp3ImportGlobals& globals, Handle reference, FourCharTag type, Movie movie,
                                  Track, Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                                  uint32_t* result_flags) {
  uint32_t results = 0;
  ResultCode error = ErrBadParameter;
  if (!(flags & kImportIntoTrack)) {
    // An instance imports once; what a former import left goes first.
    EndImport(globals);
    RemovePlaceholderTrack(globals.movie, globals.placeholder);
    const mp3ImportGlobals kept = globals;
    globals = {.self = kept.self,
               .variable_rates_allowed = kept.variable_rates_allowed,
               .input_offset = kept.input_offset,
               .input_limit = kept.input_limit,
               .file_size = UINT32_MAX,
               .movie = movie,
               .large_buffer = kept.large_buffer,
               .import_time = time,
               .read_done = kept.read_done,
               .called_locally = kept.called_locally};
    globals.buffer = globals.built_in_buffer;
    globals.buffer_size = kBuiltInBufferBytes;
    error = Import(globals, reference, type, flags, results);
  }

  if (error) {
    results = 0;
    DiscardTracks(globals);
  } else if (globals.track) {
    results |= kImportMadeTrack;
    globals.track_handed_out = true;
    // A track that has no time yet does not start at the import time, and adds nothing.
    const Track longest = globals.placeholder ? globals.placeholder : globals.track;
    if (added) *added = std::max<TimeValue>(TrackDuration(longest) - time, 0);
  } else if (added) {
    *added = 0;  // It waits, with nothing in the movie yet.
  }
  if (!(results & kImportNeedsIdles)) EndImport(globals);
  if (used) *used = globals.track;
  if (result_flags) *result_flags = results;
  return error;
}

// Calls the import through the host, for data that are wholly at hand.
ResultCode ImportLocally(mp3ImportGlobals& globals, Handle reference, FourCharTag type, Movie movie,
                         Track target, Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                         uint32_t* result_flags) {
  globals.called_locally = true;
  const ResultCode error = ImporterImportFromReferenceCall(globals.self, reference, type, movie, target, used,
                                                           time, added, flags, result_flags);
  globals.called_locally = false;
  return error;
}

ResultCode mp3ImportFromFile(mp3ImportGlobals& globals, const FileLocation* file, Movie movie, Track target,
                             Track* used, TimeValue time, TimeValue* added, uint32_t flags,
                             uint32_t* result_flags) {
  if (result_flags) *result_flags = 0;
  OwnedBlock<> reference;
  if (const ResultCode error = MakeFileReference(file, reference.Out())) return error;
  return ImportLocally(globals, reference.Get(), kFileReferenceType, movie, target, used, time, added, flags,
                       result_flags);
}

// A block reference holds the block's handle.
ResultCode MakeBlockReference(Handle data, OwnedBlock<>& reference) {
  *reference.Out() = NewMovableBlock(sizeof data);
  if (!reference) return LastMemoryError();
  StoreNative(*reference.Get(), data);
  return ResultOK;
}

ResultCode mp3ImportFromBlock(mp3ImportGlobals& globals, Handle data, Movie movie, Track target, Track* used,
                              TimeValue time, TimeValue* added, uint32_t flags, uint32_t* result_flags) {
  if (result_flags) *result_flags = 0;
  OwnedBlock<> reference;
  if (const ResultCode error = MakeBlockReference(data, reference)) return error;
  return ImportLocally(globals, reference.Get(), kBlockReferenceType, movie, target, used, time, added, flags,
                       result_flags);
}

// ---- Idle calls

// An import that waited for what describes the stream makes its track once that has come. The track has not
// been handed out, so a failure leaves none.
ResultCode ResumeImport(mp3ImportGlobals& globals, uint32_t& results) {
  if (!StreamCanBeDescribed(globals)) return ErrDataOutOfRange;
  const MovieChangeScope changing(globals.movie);
  ReadID3v2(globals);
  uint32_t import_results = 0;
  const OwnedBlock<> reference(std::exchange(globals.reference, nullptr));
  globals.awaiting_summary = false;
  const ResultCode error =
      ImportStream(globals, reference.Get(), globals.reference_type, kImportWithIdle, import_results);
  if (error) DiscardTracks(globals);
  if (error || !(import_results & kImportNeedsIdles)) {
    EndImport(globals);
    results = kImportComplete;
  }
  AnnounceMovieChange(globals.movie);
  return error;
}

// The bytes that an idle call reads at the read offset: the next piece of a variable-rate stream, or what
// has arrived of it for the walk of a constant-rate one.
uint32_t IdlePieceBytes(const mp3ImportGlobals& globals) {
  const uint32_t count = std::min(globals.bytes_left, globals.buffer_size);
  if (!globals.walk.in_idle_calls) return count;
  const uint32_t arrived = ArrivedTo(globals);
  return std::min(count, arrived - std::min(arrived, globals.read_offset));
}

// Cuts the frames of the variable-rate piece that was read, or ends the stream where none was. Answers
// whether the stream has ended.
bool ScanVariablePiece(mp3ImportGlobals& globals, Media media, uint32_t count, ResultCode read) {
  const int32_t consumed = read ? 0 : mp3ImportScanFrames(globals, media, {globals.buffer, count});
  if (consumed > 0 && static_cast<uint32_t>(consumed) <= count) {
    MoveOn(globals, static_cast<uint32_t>(consumed));
  } else {
    globals.bytes_left = 0;
  }
  return globals.bytes_left == 0;
}

// Data that were on their way, now all here, end with the version 1 tag that a whole import reads.
void EndImportedStream(mp3ImportGlobals& globals, ResultCode status) {
  if (!status && !globals.data_local) ReadID3v1(globals, globals.movie);
  EndImport(globals);
  if (status && !globals.track_handed_out) DiscardTracks(globals);
  if (status) globals.track = nullptr;
}

// An import whose frames have ended before the data waits for the rest of them, the version 1 tag among
// them, and then completes.
ResultCode AwaitEnd(mp3ImportGlobals& globals, uint32_t& results) {
  if (!StreamArrived(globals)) return ErrDataOutOfRange;
  const MovieChangeScope changing(globals.movie);
  EndImportedStream(globals, ResultOK);
  RemovePlaceholderTrack(globals.movie, globals.placeholder);
  AnnounceMovieChange(globals.movie);
  results = kImportComplete;
  return ResultOK;
}

ResultCode mp3ImportIdle(mp3ImportGlobals& globals, uint32_t, uint32_t* result_flags) {
  uint32_t results = 0;
  const AtScopeEnd report([&] {
    if (result_flags) *result_flags = results;
  });
  if (!globals.movie) {
    results = kImportComplete;
    return ErrBadParameter;
  }
  if (globals.awaiting_summary) return ResumeImport(globals, results);
  if (globals.awaiting_end) return AwaitEnd(globals, results);
  bool done = !globals.data_handler || globals.bytes_left == 0;
  // A walk waits for bytes that have come since the last one.
  if (!done && globals.walk.in_idle_calls && ArrivedTo(globals) <= globals.walk.walked_to)
    return ErrDataOutOfRange;
  const uint32_t count = IdlePieceBytes(globals);
  ResultCode read = ErrEndOfFile;
  if (!done && count >= kFrameHeaderBytes) {
    read = ReadAt(globals.data_handler, globals.buffer, globals.read_offset, count);
    if (read == ErrDataOutOfRange) return read;  // The bytes are still on their way.
  }

  // Until the call returns, the placeholder's removal and the announcement included.
  const MovieChangeScope changing(globals.movie);
  ResultCode status = ResultOK;
  if (!done) {
    const Media media = TrackMedia(globals.track);
    bool ended = false;
    ResultCode walked = ResultOK;
    if (globals.walk.in_idle_calls) {
      walked = WalkArrivedFrames(globals, media, read ? 0 : count, ended);
    } else {
      ended = ScanVariablePiece(globals, media, count, read);
    }
    // The frames that wait in the batch go in at the end, or they would be lost.
    if (ended) FlushBatch(globals, media);
    if (ended) globals.unplaced = globals.recorded - globals.placed;
    PlaceUnplaced(globals);
    if (ended) {
      // A track that the import call handed out stays its caller's to dispose of, with the samples that it
      // has, or without any; one that an idle call made goes.
      status = walked ? walked : RefuseEmptyTrack(globals);
      // Data still on their way are waited for, for the version 1 tag at their end.
      done = status || StreamArrived(globals);
      globals.awaiting_end = !done;
      if (done) EndImportedStream(globals, status);
    } else if (globals.total_frames == 0 && !globals.walk.in_idle_calls) {
      // The first pieces may not have told the count; once one does, the movie takes its final length.
      globals.total_frames = CountFrames(globals, media, {globals.buffer, count});
      if (globals.total_frames && MakePlaceholderTrack(globals, media))
        RemovePlaceholderTrack(globals.movie, globals.placeholder);
    }
  }

  if (done) {
    RemovePlaceholderTrack(globals.movie, globals.placeholder);
    AnnounceMovieChange(globals.movie);
    results = kImportComplete;
  } else if (globals.idle_passes++ == kPassesBetweenAnnouncements) {
    AnnounceMovieChange(globals.movie);
    globals.idle_passes = 0;
  }
  return status;
}

ResultCode mp3ImportReportLoadState(mp3ImportGlobals& globals, int32_t* state) {
  if (!state) return ErrBadParameter;
  *state = globals.awaiting_summary                         ? kLoadStateLoading
           : globals.bytes_left > 0 || globals.awaiting_end ? kLoadStatePlayable
                                                            : kLoadStateComplete;
  return ResultOK;
}

ResultCode mp3ImportLoadedDuration(mp3ImportGlobals& globals, TimeValue* duration) {
  if (!duration) return ErrBadParameter;
  if (globals.track) *duration = TrackDuration(globals.track);
  return ResultOK;
}

ResultCode mp3ImportRemainingImportTime(mp3ImportGlobals& globals, TimeStampRecord* time) {
  if (!time) return ErrBadParameter;
  *time = EstimateImportTime(globals.start_tick, globals.placed - globals.placed_at_start,
                             globals.placeholder_duration - globals.placed);
  if (!globals.placeholder || globals.placeholder_duration == 0) time->value = 0;
  return ResultOK;
}

// ---- The checks

ResultCode mp3ImportCheckReference(mp3ImportGlobals& globals, Handle reference, FourCharTag type,
                                   uint8_t* valid) {
  if (!valid) return ErrBadParameter;
  *valid = 0;
  ComponentInstance handler = nullptr;
  const AtScopeEnd release([&] { ReleaseInstance(handler); });
  ResultCode error = OpenDataHandlerForCheck(reference, type, handler);
  if (!error) error = DataHandlerOpenReading(handler);
  StreamExtent extent;
  if (!error) error = MeasureFile(globals, handler, extent);
  if (error) return error;
  MeasureTag(globals, handler, extent);

  // The built-in buffer is free: a check comes before an import.
  const uint32_t count = std::min(extent.stream_bytes, kCheckBytes);
  uint8_t* const bytes = globals.built_in_buffer + kBuiltInBufferBytes - kCheckBytes;
  if (const ResultCode failure = ReadAt(handler, bytes, globals.input_offset + extent.tag_size, count)) {
    return failure;
  }
  Mp3WaveFormat format;
  if (mp3ImportScanStream({bytes, count}, format, globals.variable_rates_allowed, true) >= 0)
    *valid = kValidData;
  return ResultOK;
}

ResultCode mp3ImportCheckFile(mp3ImportGlobals& globals, const FileLocation* file, Handle data,
                              uint8_t* valid) {
  if (!valid) return ErrBadParameter;
  OwnedBlock<> reference;
  FourCharTag type = kFileReferenceType;
  ResultCode error = ResultOK;
  if (file) {
    error = MakeFileReference(file, reference.Out());
  } else if (data) {
    error = MakeBlockReference(data, reference);
    type = kBlockReferenceType;
  }
  uint8_t result = 0;
  if (!error && reference) error = mp3ImportCheckReference(globals, reference.Get(), type, &result);
  *valid = result != 0;
  return error;
}

bool mp3ImportSupportsSelector(mp3ImportGlobals& globals, int16_t selector);

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kAssignTarget),
    Refuse(kRegister),
    Serve<mp3ImportVersion>(kVersion),
    Serve<mp3ImportSupportsSelector>(kSupportsSelector),
    Serve<mp3ImportClose>(kClose),
    Serve<mp3ImportOpen>(kOpen),

    Serve<mp3ImportFromBlock>(kImportFromBlock),
    Serve<mp3ImportFromFile>(kImportFromFile),
    Serve<mp3ImportCheckFile>(kCheckFile),
    Serve<mp3ImportFromReference>(kImportFromReference),
    Serve<mp3ImportListMIMETypes>(kListMIMETypes),
    Serve<mp3ImportLimitInputRange>(kLimitInputRange),
    Serve<mp3ImportIdle>(kIdle),
    Serve<mp3ImportCheckReference>(kCheckReference),
    Serve<mp3ImportReportLoadState>(kReportLoadState),
    Serve<mp3ImportLoadedDuration>(kLoadedDuration),
    Serve<mp3ImportRemainingImportTime>(kRemainingImportTime));
// clang-format on

bool mp3ImportSupportsSelector(mp3ImportGlobals&, int16_t selector) { return Supports(kSelectors, selector); }

}  // namespace

FERROLINK_EXPORT Slot __mp3ImportComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage);
}

}  // namespace ferrolink::mp3
