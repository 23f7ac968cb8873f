// The blender's mix of two rows, in each kind of vector that a processor may have.
#include "host/imaging/mixing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frame/records/cpu.h"
#include "tests/support/bytes.h"

namespace ferrolink::host {
namespace {

using test::Bytes;

using Mix = void (*)(const uint8_t*, const uint8_t*, uint8_t*, size_t, uint32_t);

struct Way {
  const char* name;
  Mix mix;
};

// Those that this processor can run.
std::vector<Way> Ways() {
  std::vector<Way> ways = {{"SSE2", MixBytesSSE2}};
  if (HasAVX2()) ways.push_back({"AVX2", MixBytesAVX2});
  return ways;
}

// The nearest whole number to the exact quotient; 255 is odd, so there is never a tie.
uint8_t Nearest(int a, int b, int level) {
  return static_cast<uint8_t>((2 * (a * (255 - level) + b * level) + 255) / 510);
}

TEST(Mixing, MixesEveryPairOfBytesAtEveryLevelToTheNearest) {
  Bytes a(256 * 256), b(a.size()), expected(a.size()), out(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<uint8_t>(i);
    b[i] = static_cast<uint8_t>(i >> 8);
  }
  for (int level = 0; level <= 255; ++level) {
    for (size_t i = 0; i < a.size(); ++i) expected[i] = Nearest(a[i], b[i], level);
    for (const Way& way : Ways()) {
      way.mix(a.data(), b.data(), out.data(), out.size(), level);
      const auto wrong = std::ranges::mismatch(out, expected).in1 - out.begin();
      ASSERT_EQ(out, expected) << way.name << " at " << level << ": " << int{a[wrong]} << " and "
                               << int{b[wrong]};
    }
  }
}

// Every alignment of each row within 32 bytes, every length up to past three vectors of the widest, and in
// place: the bytes after the row are never written.
TEST(Mixing, MixesRowsAtEveryAlignmentAndLength) {
  constexpr size_t kLine = 32, kLongest = 100;
  test::Random random(5);
  const Bytes a = random.Noise(kLine + kLongest), b = random.Noise(kLine + kLongest);
  const Bytes before = random.Noise(kLine + kLongest + kLine);
  constexpr int kLevel = 77;
  for (const Way& way : Ways()) {
    for (size_t length = 0; length <= kLongest; ++length) {
      for (size_t at_a = 0; at_a < kLine; ++at_a) {
        for (size_t at_out = 0; at_out < kLine; ++at_out) {
          const size_t at_b = (at_a + at_out) % kLine;
          Bytes out = before;
          way.mix(&a[at_a], &b[at_b], &out[at_out], length, kLevel);
          Bytes expected = before;
          for (size_t i = 0; i < length; ++i)
            expected[at_out + i] = Nearest(a[at_a + i], b[at_b + i], kLevel);
          ASSERT_EQ(out, expected) << way.name << ": " << length << " bytes at " << at_a << ", " << at_b
                                   << " into " << at_out;
        }
      }
      Bytes row(a.begin(), a.begin() + length);
      way.mix(row.data(), &b[3], row.data(), length, kLevel);
      for (size_t i = 0; i < length; ++i) ASSERT_EQ(row[i], Nearest(a[i], b[3 + i], kLevel)) << way.name;
    }
  }
}

}  // namespace
}  // namespace ferrolink::host
