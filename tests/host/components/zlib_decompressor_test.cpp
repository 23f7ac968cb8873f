/*
 * Decompresses one small stream, whole and altered, into destinations of several sizes. A call
 * succeeds only when the stream is sound and its output fills the destination to the byte.
 */
#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

TEST(ZlibDecompressor, FillsItsDestinationExactlyOrFails) {
  // One stored block of "abc", and its Adler-32.
  const test::Bytes sound = {0x78, 0x01, 0x01, 3, 0, 0xFC, 0xFF, 'a', 'b', 'c', 0x02, 0x4D, 0x01, 0x27};
  test::Bytes padded = sound, damaged = sound;
  padded.push_back(0);
  // Turns the "b" into "x", so the block is still well formed but no longer agrees with its
  // checksum.
  damaged[8] = 'x';
  // A byte after the stream's end is ignored, but a stream that lacks its last byte fails, even
  // though all its output could be there.
  const struct {
    test::Bytes source;
    size_t size;
    ResultCode expected;
  } kCases[] = {{sound, 3, ResultOK},
                {padded, 3, ResultOK},
                {sound, 2, ErrBadCompressedData},
                {sound, 4, ErrBadCompressedData},
                {sound, 0, ErrBadCompressedData},
                {damaged, 3, ErrBadCompressedData},
                {{sound.begin(), sound.end() - 1}, 3, ErrBadCompressedData}};
  const UniqueInstance zlib = test::Open(kDataDecompressorType, "zlib"_tag);
  for (const auto& [source, size, expected] : kCases) {
    test::Bytes plain(size);
    EXPECT_EQ(Call(zlib.get(), DataDecompressorCalls::kDecompressBlock, source.data(), source.size(),
                   plain.data(), size),
              expected);
    EXPECT_TRUE(expected || plain == test::Bytes({'a', 'b', 'c'}));
  }
}

}  // namespace
}  // namespace ferrolink::host
