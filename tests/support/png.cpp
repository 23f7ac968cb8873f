#include "tests/support/png.h"

#include <stb_image.h>
#include <zlib.h>

#include "frame/records/byte_order.h"
#include "tests/support/files.h"

namespace ferrolink::test {
namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kChunkOverhead = 12;  // Size, type and CRC.

// Whether the file is the signature and whole chunks, each with the CRC of its type and data, from `IHDR`
// to `IEND`: what a strict reader asks before it looks at any pixel.
bool HasSoundChunks(const Bytes& png) {
  if (png.size() < sizeof kSignature ||
      !std::equal(std::begin(kSignature), std::end(kSignature), png.begin())) {
    return false;
  }
  FourCharTag first = 0, last = 0;
  for (size_t at = sizeof kSignature; at < png.size();) {
    if (png.size() - at < kChunkOverhead) return false;
    const uint32_t size = LoadBig32(&png[at]);
    if (size > png.size() - at - kChunkOverhead) return false;
    const Bytes type_and_data(png.begin() + static_cast<ptrdiff_t>(at + 4),
                              png.begin() + static_cast<ptrdiff_t>(at + 8 + size));
    if (crc32(0, type_and_data.data(), static_cast<uInt>(type_and_data.size())) !=
        LoadBig32(&png[at + 8 + size])) {
      return false;
    }
    last = LoadBig32(&png[at + 4]);
    if (first == 0) first = last;
    at += kChunkOverhead + size;
  }
  return first == "IHDR"_tag && last == "IEND"_tag;
}

}  // namespace

Bytes ReadPNG(const std::filesystem::path& path) {
  const Bytes png = ReadFile(path);
  if (!HasSoundChunks(png)) return {};
  int width = 0, height = 0;
  uint8_t* pixels =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, nullptr, 3);
  if (!pixels) return {};
  Bytes rgb(pixels, pixels + 3 * width * height);
  stbi_image_free(pixels);
  return rgb;
}

}  // namespace ferrolink::test
