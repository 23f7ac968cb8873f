// A stored image description, then uncompressed pixels that are drawn by it.
#include "fuzz/harness.h"
#include "host/imaging/decompression.h"
#include "tests/support/bytes.h"

using namespace ferrolink;

// The description's own size field tells where the pixels begin, so it is read only once
// LoadDescription has accepted the input. The colour table is taken out and put back before
// drawing, which runs both directions of that conversion. Descriptions without a raw format stop
// there; the others are drawn into a 16 by 16 world, whatever size they state.
void FuzzOne(std::span<const uint8_t> input) {
  host::UniqueDescription description;
  if (host::LoadDescription(input, description)) return;
  const std::span<const uint8_t> pixels = input.subspan((*description)->size);
  host::UniqueBlock<PaletteRecord> table;
  host::DescriptionColorTable(description.get(), host::Out(table));
  host::SetDescriptionColorTable(description.get(), table.get());
  if (!host::RawFormatOf(description.get())) return;
  const host::UniqueWorld world = host::World::Make(kFormatARGB, 16, 16);
  host::DecompressionSequence(description.get(), *world).Draw(pixels);
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  for (const PixelFormat format : {PixelFormat{2}, PixelFormat{36}, kFormatBGR, kFormatARGB, kFormatYUVS}) {
    const host::UniqueWorld world = host::World::Make(format, 5, 3);
    // The stored description is followed directly by the world's bytes, which is the layout that
    // FuzzOne splits.
    seeds.push_back(test::ByteWriter()
                        .Add(host::StoreDescription(host::DescribePixels(world->View()).get()))
                        .Add(world->Bytes()));
  }
  return seeds;
}
