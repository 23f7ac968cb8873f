// How work is cut up for a codec: into bands, and by the progress, data-loading and flush procedures.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "host/services.h"

namespace ferrolink::host {

// The least band height that the codec takes, from `wanted` on. The picture's height for a `wanted` of 0.
int BandHeight(const CodecCapsRecord& capabilities, int wanted, int picture_height);

// A failure asks the codec to stop.
using ProgressFunction = std::function<ResultCode(ProgressMessage message, Fixed16 fraction)>;

// No procedure for an empty function. The function must outlive the record.
ProgressProcRecord ProcedureOf(const ProgressFunction& function);

// Hands a frame out in pieces. Each piece is a heap block of exactly the bytes asked for, zeros past the
// frame's end, and ends the life of the piece before: a codec that reads what it did not ask for is caught.
// A request that starts at or past the end is served too, but answers `ErrEndOfFile`.
class PieceLoader {
 public:
  // The request with the number `failing_request`, counting from 1, answers `ErrFileUnreadable`.
  PieceLoader(std::span<const uint8_t> frame, size_t first_piece_bytes, size_t failing_request = 0);
  PieceLoader(const PieceLoader&) = delete;
  PieceLoader& operator=(const PieceLoader&) = delete;

  // The current piece; at first, where the codec's data pointer starts.
  const uint8_t* Data() const { return piece_.data(); }
  DataProcRecord Procedure();

  // The counts asked for so far.
  const std::vector<int32_t>& Requests() const { return requests_; }

 private:
  ResultCode Load(const uint8_t** data, int32_t count);
  void Cut(uint64_t offset, size_t count);

  std::span<const uint8_t> frame_;
  size_t failing_request_;
  std::vector<uint8_t> piece_;
  uint64_t piece_offset_ = 0;  // In the frame; passing over bytes moves it.
  std::vector<int32_t> requests_;
};

// Puts together a frame that a compressor hands over in pieces.
class PieceCollector {
 public:
  // The call with the number `failing_call`, counting from 1, fails.
  explicit PieceCollector(size_t failing_call = 0) : failing_call_(failing_call) {}
  PieceCollector(const PieceCollector&) = delete;
  PieceCollector& operator=(const PieceCollector&) = delete;

  FlushProcRecord Procedure();
  std::span<const uint8_t> Frame() const { return frame_; }
  size_t Calls() const { return calls_; }

 private:
  ResultCode Take(const uint8_t* bytes, int32_t count);

  size_t failing_call_;
  size_t calls_ = 0;
  std::vector<uint8_t> frame_;
  size_t position_ = 0;
};

}  // namespace ferrolink::host
