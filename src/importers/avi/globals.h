// The AVI importer's instance storage, which every part of the import shares.
#pragma once

#include "frame/component_calls.h"
#include "importers/avi/format.h"

namespace ferrolink::avi {

// A video frame whose duration is not yet known: the empty chunks that follow it lengthen it.
struct PendingFrame {
  FourCharTag id;
  uint32_t flags;
  Wide64 position;  // Of the chunk's id.
  uint32_t size;
  int32_t count;  // Frames of time, 0 when there is no pending frame.
  // The video description as the frame found it, kept when a palette change has come since; owned.
  ImageDescHandle description;
};

// The video description and its checks as the header list made them.
struct VideoAtStart {
  ImageDescHandle description;  // Owned.
  bool field_check_pending;
  bool uncompressed_check_pending;
};

// A stretch of the sound stream's data in the file: a chunk, or a piece of a long one.
struct SoundSpan {
  Wide64 offset;
  uint32_t size;
};

// Where the next Layer III frame of the sound stream lies, in bytes of the stream.
struct Layer3FrameWalk {
  uint64_t stream_bytes;  // Taken so far.
  uint64_t frame_start;
  uint32_t frame_bytes;  // 0 until the header at `frame_start` has been read.
  uint8_t header[4];     // What has been read of that header.
  uint8_t header_bytes;
  uint32_t least_frame_bytes;  // Of the frames walked so far; 0 before the first.
  uint32_t most_frame_bytes;
  Wide64 chunks_end;  // In the file, of the last chunk walked.
};

// Layer III sound, whose chunks writers cut anywhere. It is described by the decompressor's fixed packets
// while every chunk holds whole packets and the packets are its frames; else it is cut at its frames into
// variable packets.
struct Layer3Sound {
  enum Cut : uint8_t { kNotCut, kUndecided, kWholePackets, kFrames };

  Cut cut;
  SoundDescHandle frame_description;  // Of variable packets, owned while the cut is undecided.
  // Spans not yet referenced: while undecided every chunk; when cut at frames those that wait for time.
  SoundSpan** waiting;
  uint32_t waiting_count;
  // When cut at frames: the waiting spans up to the last in which a frame ended, and the time of the frames
  // that ended in them, which they share once it gives each of them a unit.
  uint32_t timed_count;
  uint64_t waiting_time;
  Layer3FrameWalk walk;
};

// Zero-filled at open. The storage owns the data handler, the descriptions, the reference copy, the OpenDML
// pairs and the placeholder track; the movie and the tracks made in it are the host's.
struct EatAVIGlobals {
  ComponentInstance self;
  MainHeader main_header;
  StreamHeader video_header;
  StreamHeader sound_header;
  ImageDescHandle video_description;
  SoundDescHandle sound_description;
  FourCharTag reference_type;
  Handle reference;
  Movie movie;
  Track video_track;
  Track sound_track;
  bool index_offsets_relative;
  Wide64 movie_list_base;  // The file position of the `movi` list's type.
  int32_t frame_duration;  // In the video media's time scale.
  Wide64 file_size;
  Wide64 available_size;
  ComponentInstance data_handler;
  Wide64 read_position;
  bool field_check_pending;         // Motion-JPEG: look for the field count in the first frame.
  bool uncompressed_check_pending;  // Bitmap data: tell uncompressed frames by their size.
  bool frames_uncompressed;         // As that check found them.
  uint32_t** video_pairs;  // OpenDML {absolute data offset, size word} pairs, freed after every import call.
  uint32_t** sound_pairs;
  bool stream_index_awaited;  // The standard index of a stream had not arrived when its super index was read.
  int16_t stream_lists;       // Seen in the header list, taken or not.
  int16_t streams_taken;
  uint16_t video_stream;  // Two ASCII digits, 0 = none yet.
  uint16_t sound_stream;
  TimeValue expected_video_duration;  // In the movie's time scale.
  TimeValue expected_sound_duration;
  PendingFrame pending_frame;
  bool stream_data_seen;  // The movie list holds a chunk of data for a numbered stream, taken or not.
  bool stream_data_cut;   // Or one that the end of the file cuts short.
  // The progressive import.
  Wide64 walk_position;
  Wide64 movie_list_end;
  bool movie_list_walked;  // To its end; the import may yet wait for the index after it.
  uint32_t next_idle_tick;
  Wide64 riff_start;
  uint32_t riff_size;
  Track placeholder;
  VideoAtStart video_at_start;  // Kept while the walk changes the description, for the rebuild from `idx1`.
  uint32_t start_tick;
  TimeValue loaded_at_start;
  bool key_frames_unmarked;  // The video codec's frames carry no key-frame mark to sniff.
  bool interleaved_dv;
  int32_t dv_samples_per_frame;
  Layer3Sound layer3;
};

}  // namespace ferrolink::avi
