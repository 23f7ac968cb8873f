// Bit 0 is the most significant bit of the first byte.
#include "host/services.h"

namespace ferrolink::host {
namespace {

constexpr int32_t ByteOf(int32_t bit) { return bit >> 3; }
constexpr uint8_t MaskOf(int32_t bit) { return 0x80 >> (bit & 7); }

}  // namespace

bool TestBitInBytes(const void* bytes, int32_t bit) {
  return static_cast<const uint8_t*>(bytes)[ByteOf(bit)] & MaskOf(bit);
}

void SetBitInBytes(void* bytes, int32_t bit) { static_cast<uint8_t*>(bytes)[ByteOf(bit)] |= MaskOf(bit); }
void ClearBitInBytes(void* bytes, int32_t bit) { static_cast<uint8_t*>(bytes)[ByteOf(bit)] &= ~MaskOf(bit); }

}  // namespace ferrolink::host
