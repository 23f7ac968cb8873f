// Input: a bitmap file.
#include "fuzz/harness.h"
#include "host/data/references.h"
#include "host/pictures/pictures.h"
#include "tests/support/bmp_data.h"
#include "tests/support/bmp_files.h"

using namespace ferrolink;

// Opens the input as a bitmap file, checks where the importer finds the image data, and draws the
// picture if it is small enough. A file that does not open ends the run quietly, but once one has
// opened, its bounds and its data must make sense. FuzzSeeds covers the header sizes, row orders
// and compressions, and adds headers that claim far more than their data holds.
void FuzzOne(std::span<const uint8_t> input) {
  constexpr int kMostPixelsToDraw = 1 << 16;
  const host::UniqueBlock<> file = host::BlockOf(input);
  host::Picture picture;
  if (host::OpenPicture(host::BlockReference(file.get()).get(), kBlockReferenceType, picture)) return;

  uint32_t offset = 0, size = 0;
  const Rect16 bounds = host::PictureOf(picture.description.get());
  // The data must reach exactly to the end of the file. The sum is made in 64 bits, since in 32 an
  // offset of 0xFFFFFFFF and a size of 2 would wrap to 1.
  if (host::Call(picture.importer.get(), GraphicsImporterCalls::kLocateImageData, &offset, &size) ||
      uint64_t{offset} + size != input.size() || bounds.Empty()) {
    std::abort();
  }
  host::UniqueWorld world;
  // Larger pictures are still opened and located, but not drawn, to keep a run short.
  if (bounds.Width() * bounds.Height() <= kMostPixelsToDraw) host::DrawPicture(picture, kFormatARGB, world);
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  constexpr int kWidth = 9, kHeight = 4;
  test::Random random;
  std::vector<test::Bytes> seeds;
  for (const int bits : {1, 4, 8, 16, 24, 32}) {
    test::BMPFile file = test::RandomBMPFile(random, bits, kWidth, kHeight);
    for (const uint32_t header_size : {12, 40, 124}) {
      file.header_size = header_size;
      seeds.push_back(file.Build());
    }
    file.header_size = 40;
    // The fourth file of each depth states no data offset; 4 and 8 bits also turn to runs, and 16
    // and up to masks with rows from the top.
    file.data_offset = 0;
    if (bits == 4 || bits == 8) {
      file.compression = bits == 8 ? 1 : 2;
      file.data = test::RandomBMPRuns(random, bits, kWidth, kHeight, 5).data;
    } else if (bits >= 16) {
      file.height = -kHeight;
      file.compression = 3;
      file.masks = {0xF800, 0x07E0, 0x001F};
    }
    seeds.push_back(file.Build());
  }
  // Pictures too large to take on trust: their data must be able to hold them, as runs or as rows.
  for (const uint32_t compression : {0, 1}) {
    // Made as one pixel and then relabelled: the header claims 4096 * 3000 = 12288000 pixels over
    // 64 bytes, a single run, an end mark and padding.
    test::BMPFile large = test::RandomBMPFile(random, 8, 1, 1);
    large.width = 4096;
    large.height = -3000;
    large.compression = compression;
    large.data = test::ByteWriter().Byte(255).Byte(1).Byte(0).Byte(1).Zeros(60);
    seeds.push_back(large.Build());
  }
  return seeds;
}
