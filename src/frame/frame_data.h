// A compressed frame that is there whole or arrives in pieces.
#pragma once

#include "frame/byte_reader.h"
#include "frame/records/image_codec.h"

namespace ferrolink {

// The part of a frame that has not been read yet.
struct FrameData {
  static constexpr size_t kUnknownSize = INT32_MAX;

  const uint8_t* next;
  size_t left;
  DataProcRecord load = {};  // Given when the data arrive in pieces...
  size_t piece_bytes = 0;    // ...with how much to ask for at once while passing over some.

  // For a frame that is there whole. Without any size, the frame's own lengths are all that we have.
  static FrameData Whole(const uint8_t* data, int32_t size, ImageDescHandle description);
  // For a frame that a procedure loads `piece_bytes` at a time. The caller's buffer holds only a piece, so
  // the description's data size is the frame's, and bytes past it are missing.
  static FrameData InPieces(const uint8_t* data, int32_t piece_bytes, DataProcRecord load,
                            ImageDescHandle description);

  // Gives a reader over the next `count` bytes, or as many as are left, without consuming them. With a
  // loading procedure the reader holds until the next call.
  ResultCode Peek(size_t count, ByteReader& bytes);

  // Consumes bytes that have been peeked at.
  void Advance(size_t count) {
    next += count;
    left -= count;
  }

  // Consumes bytes whether they have been loaded or not.
  ResultCode Skip(size_t count);
};

}  // namespace ferrolink
