// The MP3 importer: makes a movie's sound track from an MPEG Audio Layer III file without copying its data.
// The track's samples are references into the file, described by the Layer III wave format.
#pragma once

#include "frame/component_calls.h"
#include "sound/mp3/stream_summary.h"
#include "sound/mp3/wave_format.h"

namespace ferrolink::mp3 {

inline constexpr size_t kBuiltInBufferBytes = 8192;
inline constexpr size_t kLargeBufferBytes = 65536;

// Where the walk of a constant-rate stream's frames stands, header by header: a stream on its way is walked
// on in idle calls as its bytes arrive. The walk's offset is the import's read offset.
struct ConstantWalk {
  bool in_idle_calls;             // The stream is on its way.
  uint32_t walked_to;             // How far the bytes had come at the last walk, as far as it could read.
  uint32_t run_start;             // Of the run under way, which the walk has not yet passed.
  FramePeriodDetector bit_rates;  // Of the frames walked.
};

struct mp3ImportGlobals {
  ComponentInstance self;
  bool variable_rates_allowed;  // The host's sound system plays them.
  uint32_t input_offset;
  uint32_t input_limit;   // 0 for none.
  uint32_t file_size;     // Clipped to the limit.
  uint32_t stream_bytes;  // From the offset to the end, less the version 2 tag.

  Movie movie;
  ComponentInstance data_handler;
  SoundDescHandle description;
  StreamParameters stream;  // As the description tells it.
  ConstantWalk walk;

  // In the sound media's time scale.
  TimeValue recorded;  // Of every frame that was cut.
  TimeValue unplaced;  // Added to the media, but not yet to the track.
  TimeValue placed;

  Track track;
  bool track_handed_out;  // By the import call, rather than made in an idle call.
  uint32_t read_offset;
  uint32_t bytes_scanned;
  uint32_t bytes_left;

  uint32_t start_tick;
  TimeValue placed_at_start;
  Track placeholder;
  TimeValue placeholder_duration;
  uint32_t total_frames;  // Of a variable-rate stream; 0 while it is not known.

  SampleRefRecord* batch;
  uint32_t batch_capacity;
  uint32_t batch_count;

  uint8_t* buffer;
  uint32_t buffer_size;
  uint8_t built_in_buffer[kBuiltInBufferBytes];
  Handle large_buffer;

  TimeValue import_time;  // Where the track starts.
  uint32_t stream_start;  // After the version 2 tag.
  bool tag_measured;      // Until then the stream is taken to start at the input offset.

  // Data still on their way wait for their version 2 tag and the bytes that describe the stream before the
  // track is made, which takes a copy of the import's reference to the data.
  bool awaiting_summary;
  Handle reference;
  FourCharTag reference_type;
  // Data whose frames have ended while they are still on their way: the import waits for the rest of them,
  // which end with the version 1 tag.
  bool awaiting_end;

  DataHandlerCalls::DataCompletionProc read_done;
  ResultCode read_status;
  bool read_pending;
  bool data_local;      // The whole file is at hand.
  bool called_locally;  // From ImportFromFile or ImportFromBlock.
  uint32_t idle_passes;
};

ResultCode ReadAt(ComponentInstance handler, void* to, uint32_t offset, uint32_t count);

// How far the data have arrived: to their end when they are at hand, or when their handler cannot tell.
uint32_t ArrivedTo(const mp3ImportGlobals& globals);

// The read offset moves past `bytes` that have been scanned.
void MoveOn(mp3ImportGlobals& globals, uint32_t bytes);

// The 128-byte version 1 sound description of the stream, with its wave format inline.
ResultCode MakeImportDescription(const Mp3WaveFormat& format, SoundDescHandle& description);

// Cuts the frames of a buffer, read at `read_offset`, into sample references of the media. Answers the bytes
// consumed: less than the buffer holds where a frame is cut short, 0 where the stream ends.
int32_t mp3ImportScanFrames(mp3ImportGlobals& globals, Media media, ByteSpan buffer);

// Adds the references that wait in the batch to the media.
ResultCode FlushBatch(mp3ImportGlobals& globals, Media media);

// Starts the walk of a constant-rate stream's frames at its first.
void StartConstantWalk(mp3ImportGlobals& globals, uint32_t data_start);

// Walks a constant-rate stream whose bytes are all at hand, or which cannot wait for the rest, into runs of
// the media: the bytes that cannot be read claim what their packets hold.
ResultCode WalkWholeConstantRate(mp3ImportGlobals& globals, Media media, uint32_t data_start);

// Walks on over the bytes of a constant-rate stream that have arrived, the piece of `in_buffer` bytes in the
// buffer first, and records the time of the runs that closed. Answers through `ended` whether the stream has
// ended: at its last byte, at a frame that its description cannot follow, or at bytes that cannot be read.
ResultCode WalkArrivedFrames(mp3ImportGlobals& globals, Media media, uint32_t in_buffer, bool& ended);

// How many frames a variable-rate stream holds, from its first buffer of frames; 0 when that cannot be told.
uint32_t CountFrames(const mp3ImportGlobals& globals, Media media, ByteSpan buffer);

}  // namespace ferrolink::mp3
