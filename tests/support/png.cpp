#include "tests/support/png.h"

#include <stb_image.h>

#include "tests/support/files.h"

namespace ferrolink::test {

Bytes ReadPNG(const std::filesystem::path& path) {
  const Bytes png = ReadFile(path);
  int width = 0, height = 0;
  uint8_t* pixels =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, nullptr, 3);
  if (!pixels) return {};
  Bytes rgb(pixels, pixels + 3 * width * height);
  stbi_image_free(pixels);
  return rgb;
}

}  // namespace ferrolink::test
