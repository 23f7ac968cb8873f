#include "importers/avi/run_lengths.h"

namespace ferrolink::avi {
namespace {

// Run-length data are pairs {count, value}. After a count of 0 the value is one of these, or else a number of
// literal pixels, which follow padded to an even number of bytes.
constexpr uint8_t kEndOfPicture = 1;
constexpr uint8_t kDelta = 2;  // The offset follows: pixels to the right, rows onward.
constexpr size_t kPairBytes = 2;
constexpr size_t kDeltaOffsetBytes = 2;

}  // namespace

bool IsWholeRunLengthFrame(ByteSpan frame, int bits) {
  ByteReader in(frame);
  while (in.Has(kPairBytes)) {
    const uint8_t count = in.Byte();
    const uint8_t value = in.Byte();
    if (count > 0) continue;
    if (value == kEndOfPicture) return in.AtEnd();
    const size_t literal_bytes = (size_t{value} * bits + 15) / 16 * 2;
    if (!in.Skip(value == kDelta ? kDeltaOffsetBytes : value > kDelta ? literal_bytes : 0)) return false;
  }
  return false;
}

}  // namespace ferrolink::avi
