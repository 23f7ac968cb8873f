/*
 * Describes BMP data through optional extensions, and makes random run-length data. Each draw goes
 * into both the coded bytes and the expected pixels, so the two agree. Coding starts at the bottom
 * row, while the pixels are stored top row first.
 */
#include "tests/support/bmp_data.h"

#include <algorithm>

namespace ferrolink::test {

host::UniqueDescription DescribeBMP(const BMPForm& form, int width, int height, const host::Colors& colors) {
  host::UniqueDescription description = host::NewDescription("WRLE"_tag, width, height, form.depth, colors);
  const auto add = [&](FourCharTag type, const Bytes& data) {
    // One failed extension drops the description; later calls then do nothing and the caller gets
    // null.
    if (description && host::AddExtension(description.get(), type, data)) description.reset();
  };
  if (form.compression) add(kBMPCompressionExtension, ByteWriter().Big32(*form.compression));
  if (form.bottom_up) add(kBMPBottomUpExtension, {*form.bottom_up});
  if (form.masks) {
    ByteWriter masks;
    for (const uint32_t mask : *form.masks) masks.Big32(mask);
    add(kBMPMasksExtension, masks);
  }
  return description;
}

CodedPicture RandomBMPRuns(Random& random, int bits, int width, int height, int longest) {
  ByteWriter out;
  PixelValues pixels(width * height);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width;) {
      const int count = random.Between(1, std::min(longest, width - x));
      // After a zero byte, counts 0 to 2 are escape codes, so a literal needs at least three
      // pixels.
      const bool literal = count >= 3 && random.Below(2);
      const Bytes values = random.Noise(literal ? (count * bits + 7) / 8 : 1);
      if (literal) {
        out.Byte(0).Byte(count).Add(values).Zeros(values.size() % 2);
      } else {
        out.Byte(count).Add(values);
      }
      for (int i = 0; i < count; ++i) {
        const uint8_t value = values[literal ? i * bits / 8 : 0];
        // At 4 bits the high half comes first: a run of 0xAB gives A, B, A.
        pixels[y * width + x++] = bits == 8 ? value : i % 2 ? value % 16 : value / 16;
      }
    }
    out.Byte(0).Byte(y == 0 ? 1 : 0);
  }
  return {out, pixels};
}

}  // namespace ferrolink::test
