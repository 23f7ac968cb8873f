/*
 * Adapts C++ objects to the plain procedure records that a codec calls back through. A record
 * pairs a function without captures with a `Slot` that refers to the object, so the object must
 * stay alive and in place while the record is in use. `PieceLoader` feeds a frame to a codec and
 * `PieceCollector` gathers one, and both can fail at a chosen call.
 */
#include "host/imaging/procedures.h"

#include <algorithm>

namespace ferrolink::host {

int BandHeight(const CodecCapsRecord& capabilities, int wanted, int picture_height) {
  if (wanted <= 0 || wanted >= picture_height || capabilities.band_increment <= 0) return picture_height;
  // With a minimum of 16 and an increment of 8, a wanted 10 gives 16 and a wanted 20 gives 24.
  return RoundUp<int>(std::max<int>(wanted, capabilities.band_minimum), capabilities.band_increment);
}

ProgressProcRecord ProcedureOf(const ProgressFunction& function) {
  if (!function) return {};
  return {[](ProgressMessage message, Fixed16 fraction, Slot reference) {
            return FromSlot<const ProgressFunction&>(reference)(message, fraction);
          },
          ToSlot(&function)};
}

PieceLoader::PieceLoader(std::span<const uint8_t> frame, size_t first_piece_bytes, size_t failing_request)
    : frame_(frame), failing_request_(failing_request) {
  Cut(0, first_piece_bytes);
}

DataProcRecord PieceLoader::Procedure() {
  return {[](const uint8_t** data, int32_t count, Slot self) {
            return FromSlot<PieceLoader&>(self).Load(data, count);
          },
          ToSlot(this)};
}

ResultCode PieceLoader::Load(const uint8_t** data, int32_t count) {
  // Noted before any check, so refused requests count too, and a `failing_request_` of 0 matches
  // none.
  requests_.push_back(count);
  if (count < 0) return ErrBadParameter;
  if (requests_.size() == failing_request_) return ErrFileUnreadable;
  if (!data) {
    piece_offset_ += count;
    return ResultOK;
  }
  // The pointer may have been moved past the piece's end, over bytes that are not wanted.
  const uint64_t offset =
      piece_offset_ + (reinterpret_cast<uintptr_t>(*data) - reinterpret_cast<uintptr_t>(Data()));
  // The offset must be worked out before this, since cutting replaces the piece that the pointer
  // is measured against. A pointer 30 bytes into a piece from offset 100 asks for 130.
  Cut(offset, count);
  *data = Data();
  return count > 0 && offset >= frame_.size() ? ErrEndOfFile : ResultOK;
}

void PieceLoader::Cut(uint64_t offset, size_t count) {
  std::vector<uint8_t> piece(std::max<size_t>(count, 1));  // An empty piece needs an address too.
  if (offset < frame_.size()) {
    const std::span<const uint8_t> rest = frame_.subspan(static_cast<size_t>(offset));
    std::copy_n(rest.begin(), std::min(count, rest.size()), piece.begin());
  }
  // The new piece was made while the old one still existed, so the two never share an address.
  piece_ = std::move(piece);
  piece_offset_ = offset;
}

FlushProcRecord PieceCollector::Procedure() {
  return {[](const uint8_t* bytes, int32_t count, Slot self) {
            return FromSlot<PieceCollector&>(self).Take(bytes, count);
          },
          ToSlot(this)};
}

ResultCode PieceCollector::Take(const uint8_t* bytes, int32_t count) {
  if (++calls_ == failing_call_) return ErrDataProcFailed;
  if (count < 0) return ErrBadParameter;
  const auto size = static_cast<size_t>(count);
  if (!bytes) {
    // Without bytes, the count is a new position from the frame's start, which may not lie past
    // its end.
    if (size > frame_.size()) return ErrDataOutOfRange;
    position_ = size;
    return ResultOK;
  }
  // After a move back the frame must not shrink: 4 bytes rewritten at the start of 100 leave 100.
  frame_.resize(std::max(frame_.size(), position_ + size));
  std::copy_n(bytes, size, frame_.data() + position_);
  position_ += size;
  return ResultOK;
}

}  // namespace ferrolink::host
