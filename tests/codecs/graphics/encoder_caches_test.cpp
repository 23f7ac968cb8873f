/*
 * Runs the encoder's cache searches, for sets of 2, 4 and 8 colours, beside PlainCache, a slow
 * model of the same rules, on the same random sets. After each search it compares the entry found
 * and the count of the set, and at the end the whole output.
 */
#include "codecs/graphics/encoder_caches.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/bytes.h"

namespace ferrolink::graphics {
namespace {

// The search one entry and one colour at a time, rewriting the output as it goes.
struct PlainCache {
  struct Entry {
    ColorList set;
    uint8_t* output;
  };

  int size;
  std::vector<Entry> entries = {};
  size_t inserted = 0;

  // Adds to the entry the colours of `set` that it lacks. The count grows only when all of them
  // fit, so colours written past it by a failed try are not part of the entry, and the next try
  // overwrites them. An entry without output can take only a set that it already holds.
  bool Takes(Entry& entry, const ColorList& set) const {
    auto& colors = entry.set.colors;
    int count = entry.set.count;
    for (const uint8_t color : std::span(set.colors).first(set.count)) {
      if (std::count(colors.begin(), colors.begin() + entry.set.count, color)) continue;
      if (count == size || !entry.output) return false;
      entry.output[count] = colors[count] = color;
      ++count;
    }
    entry.set.count = count;
    return true;
  }

  std::optional<uint8_t> Find(ColorList& set, uint8_t* output) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!Takes(entries[i], set)) continue;
      set = entries[i].set;
      return i;
    }
    // Grows to 256 entries, and then the oldest is replaced: insertion 256 lands on entry 0 again.
    entries.resize(std::min<size_t>(inserted + 1, 256));
    entries[inserted++ % 256] = {set, output};
    return std::nullopt;
  }
};

ColorList RandomSet(test::Random& random, int size, int palette) {
  ColorList set = {.count = random.Between(size / 2 + 1, size)};
  for (auto color = set.colors.begin(); color != set.colors.end(); ++color) {
    // Values above 255 wrap to 0 and up. The palette must have more colours than the array has
    // slots, or this may not end.
    do *color = 250 + random.Below(palette);
    while (std::find(set.colors.begin(), color, *color) != color);
  }
  return set;
}

TEST(GraphicsEncoderCaches, SearchAndRewriteAsAPlainSearchDoes) {
  constexpr int kSets = 900;
  const struct {
    int size, palette;
    decltype(&SMCFindPair) find;
  } cases[] = {{2, 40, SMCFindPair}, {4, 24, SMCFindQuad}, {8, 26, SMCFindOctet}};
  test::Random random;
  for (const auto& [size, palette, find] : cases) {
    SCOPED_TRACE(size);
    const auto caches = std::make_unique<EncoderCaches>();
    PlainCache plain = {size};
    test::Bytes output(kSets * size), expected_output(kSets * size);
    int found = 0;
    for (int offset = 0; offset < kSets * size; offset += size) {
      ColorList set = RandomSet(random, size, palette), expected_set = set;
      const auto entry = find(*caches, set, output.data(), offset);
      ASSERT_EQ(entry, plain.Find(expected_set, &expected_output[offset])) << offset;
      ASSERT_EQ(set.count, expected_set.count);
      found += entry.has_value();
      std::copy_n(set.colors.begin(), size, &output[offset]);
      std::copy_n(expected_set.colors.begin(), size, &expected_output[offset]);
      if (offset == 100 * size) {
        // Sets that have grown must reach the output before the caches forget where it is.
        RewriteInlineSets(*caches, output.data());
        SMCForgetCacheOutput(*caches);
        for (PlainCache::Entry& known : plain.entries) known.output = nullptr;
      }
    }
    RewriteInlineSets(*caches, output.data());
    EXPECT_EQ(output, expected_output);
    EXPECT_GT(found, 100);
    EXPECT_GT(plain.inserted, 400u);
  }
}

}  // namespace
}  // namespace ferrolink::graphics
