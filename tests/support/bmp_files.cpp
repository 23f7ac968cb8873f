/*
 * Lays out a bitmap file, building the picture header, masks and palette first because the file
 * header in front of them stores offsets that depend on their size.
 */
#include "tests/support/bmp_files.h"

#include "tests/support/canvas.h"

namespace ferrolink::test {

Bytes BMPFile::Build() const {
  constexpr uint32_t kFileHeaderBytes = 14;
  const bool core = header_size == 12;
  ByteWriter head;
  head.Little32(header_size);
  if (core) {
    head.Little16(width).Little16(height).Little16(1).Little16(bits);
  } else {
    head.Little32(width).Little32(height).Little16(1).Little16(bits).Little32(compression);
    head.Zeros(12).Little32(colors_used).Zeros(4);
  }
  for (const uint32_t mask : masks) head.Little32(mask);
  // Masks written after the first 40 bytes count toward a longer header; with a 40-byte header
  // they follow it.
  if (head.Size() < header_size) head.Zeros(header_size - head.Size());
  for (const ColorRGB16 color : palette) {
    head.Byte(color.blue).Byte(color.green).Byte(color.red).Zeros(core ? 0 : 1);
  }

  const uint32_t offset = kFileHeaderBytes + head.Size();
  ByteWriter file;
  file.Text("BM").Little32(offset + data.size()).Zeros(4).Little32(data_offset.value_or(offset));
  return file.Add(head.Get()).Add(data);
}

BMPFile RandomBMPFile(Random& random, int bits, int width, int height) {
  // Rows are padded to 4 bytes: 3 pixels of 24 bits make (72 + 31) / 32 * 4 = 12.
  return {.width = width,
          .height = height,
          .bits = bits,
          .palette = bits <= 8 ? DistinctColors(1 << bits) : host::Colors(),
          .data = random.Noise((width * bits + 31) / 32 * 4 * height)};
}

}  // namespace ferrolink::test
