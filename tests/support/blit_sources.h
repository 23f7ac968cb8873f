// Descriptions and further sources for the raw pixel blitter.
#pragma once

#include "tests/support/canvas.h"

namespace ferrolink::test {

// Null when memory is short.
inline host::UniqueDescription DescribeBlit(PixelFormat format, int width, int height,
                                            const host::Colors& colors = {}) {
  auto description = host::NewDescription("blit"_tag, width, height, host::PixelSizeOfFormat(format), colors);
  const Bytes extension = ByteWriter().Little32(format);
  // Formats can share a pixel size, so the format itself goes along as an extension. If that
  // fails, the description made so far is freed.
  if (description && host::AddExtension(description.get(), kPixelFormatExtension, extension)) return nullptr;
  return description;
}

// An entry for a sequence's list of sources, with all that it points to.
class BlitSource {
 public:
  // `word_count` goes into the description as given and is not checked against `words`.
  static BlitSource Mask(int cell_size, int word_count, const std::vector<uint32_t>& words) {
    ByteWriter data;
    for (const uint32_t word : words) data.Little32(word);
    // These six bytes are no full image description; they are only typed as one to fit the entry's
    // field, so its other fields must not be read.
    const Bytes description = ByteWriter().Little16(cell_size).Zeros(2).Little16(word_count);
    return {kMaskSourceType,
            host::UniqueDescription(HandleOf<ImageDescRecord>(host::BlockOf(description).release())), data};
  }
  static BlitSource Back(int width, int height, Bytes pixels, int depth = 8) {
    return {kBackgroundSourceType, host::NewDescription(kRawCodecType, width, height, depth),
            std::move(pixels)};
  }

  // The pointer leads into this object, which must outlive its use and stay in place. Sources are
  // chained by passing one's entry to another, as in `a.Entry(b.Entry())`; each call replaces the
  // link.
  SourceDataEntry* Entry(SourceDataEntry* next = nullptr) {
    entry_.next = next;
    return &entry_;
  }

 private:
  BlitSource(FourCharTag type, host::UniqueDescription description, Bytes data)
      : description_(std::move(description)),
        data_(std::move(data)),
        entry_{.type = type,
               .data = data_.data(),
               .description = description_.get(),
               .data_size = static_cast<int32_t>(data_.size())} {}

  // `entry_` points at what the other two members own, so it must stay declared after them:
  // members are initialised in this order.
  host::UniqueDescription description_;
  Bytes data_;
  SourceDataEntry entry_;
};

}  // namespace ferrolink::test
