// Between stored and native order, for values at any alignment.
#include <algorithm>

#include "host/services.h"

namespace ferrolink::host {
namespace {

// Answers the address after the words.
template <class Word>
void* FlipWords(void* words, size_t count) {
  auto* bytes = static_cast<uint8_t*>(words);
  for (size_t i = 0; i < count; ++i, bytes += sizeof(Word)) std::reverse(bytes, bytes + sizeof(Word));
  return bytes;
}

}  // namespace

void FlipMatrixByteOrder(Matrix3x3* matrix) { FlipWords<Fixed16>(matrix, sizeof *matrix / sizeof(Fixed16)); }

void FlipRecordByteOrder(DrawModeRecord* record) {
  void* color = FlipWords<TransferMode>(record, 1);
  FlipWords<uint16_t>(color, sizeof(ColorRGB16) / sizeof(uint16_t));
}

void ConvertWideValue(Wide64* value) { FlipWords<Wide64>(value, 1); }

}  // namespace ferrolink::host
