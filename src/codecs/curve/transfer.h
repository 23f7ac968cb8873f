// Transfer records: each drawn pixel becomes a function of the colour and the pixel under it.
#pragma once

#include "codecs/curve/color_spaces.h"
#include "frame/byte_reader.h"

namespace ferrolink::curve {

// The record has no colour set: a stream cannot name one, so in the indexed space it changes no pixel.
TransferRecord ReadTransferRecord(ByteReader in);

// Sets the record's classification and method.
void CurvePrepareTransfer(TransferRecord& record);

// Both colours are in one space, and the result is too. Where a conversion fails, the destination stays.
void CurveTransferPixel(const ColorRecord& source, ColorRecord& destination, const TransferRecord& record);

// The latest results, since flat colours mostly meet flat colours.
struct TransferCache {
  static constexpr size_t kEntries = 16;

  const TransferRecord* record;
  uint64_t stored;  // How many results there have been; the oldest make way.
  uint64_t pairs[kEntries];
  uint32_t results[kEntries];
};

// The colours are pixels of one packed space, the same for the life of the cache.
uint32_t CurveTransferSpan(TransferCache& cache, uint32_t space, uint32_t destination, uint32_t source);

}  // namespace ferrolink::curve
