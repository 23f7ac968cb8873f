/*
 * Keeps an area as a rectangle, with one bit for each pixel where the shape needs it, and converts
 * it to and from the region blocks and bitmap records that codecs use. The leftmost pixel has a
 * byte's highest bit, and the constructor, `Contains` and `Bitmap` share one row layout.
 */
#include "host/imaging/region.h"

#include <algorithm>

namespace ferrolink::host {
namespace {

// A mask's bits follow the record, and may be more than its size field could count.
constexpr int16_t kMaskedRegionSize = INT16_MAX;

constexpr uint8_t BitOfColumn(int column) { return 0x80 >> (column & 7); }

}  // namespace

Region::Region(Rect16 bounds, const std::function<bool(int, int)>& contains) {
  if (bounds.Empty()) return;
  bounds_ = bounds;
  bits_.resize(RowBytes() * bounds.Height());
  for (int row = 0; row < bounds.Height(); ++row) {
    for (int column = 0; column < bounds.Width(); ++column) {
      if (contains(bounds.left + column, bounds.top + row))
        bits_[row * RowBytes() + column / 8] |= BitOfColumn(column);
    }
  }
}

Region Region::Of(RegionHandle block) {
  Region region((*block)->bounds);
  if (!(*block)->IsRectangle() && !region.bounds_.Empty()) {
    const std::span<uint8_t> bits = BytesOf(block).subspan(sizeof(RegionRecord));
    region.bits_.assign(bits.begin(), bits.end());
    // Brings the copied bits to the exact size that `Contains` indexes, with zeros where the block
    // was too short.
    region.bits_.resize(region.RowBytes() * region.bounds_.Height());
  }
  return region;
}

UniqueBlock<RegionRecord> Region::ToBlock() const {
  UniqueBlock<RegionRecord> block(
      HandleOf<RegionRecord>(NewMovableBlock(sizeof(RegionRecord) + bits_.size())));
  // A failed allocation is passed on as a null block.
  if (block) {
    **block = {IsRectangle() ? int16_t{sizeof(RegionRecord)} : kMaskedRegionSize, bounds_};
    CopyBytes(bits_.data(), *block + 1, bits_.size());
  }
  return block;
}

bool Region::Contains(int x, int y) const {
  if (!host::Contains(bounds_, x, y)) return false;
  const int column = x - bounds_.left;
  return IsRectangle() || bits_[(y - bounds_.top) * RowBytes() + column / 8] & BitOfColumn(column);
}

// The record points into `bits_`, so it holds only until they are resized or destroyed.
MaskBitmapRecord Region::Bitmap() { return {bits_.data(), static_cast<int16_t>(RowBytes()), bounds_}; }

void Region::ClearMask() { std::ranges::fill(bits_, 0); }

// Rows are padded to whole 32-bit units: 33 columns take 8 bytes.
size_t Region::RowBytes() const { return RoundUp(bounds_.Width(), 32) / 8; }

void FreeRegion(RegionHandle region) { FreeMovableBlock(region); }

}  // namespace ferrolink::host
