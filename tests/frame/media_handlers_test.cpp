#include "frame/media_handlers.h"

#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/host.h"

namespace ferrolink {
namespace {

// A packed sample must unpack to an atom container; the size that it claims is bounded before anything is
// allocated for it.
TEST(AtomSamples, UnpackOnlyToAContainerOfABoundedSize) {
  const host::UniqueInstance zlib = test::Open(kDataDecompressorType, "zlib"_tag);
  // Three bytes, one stored block of "abc" and its Adler-32: too few for a container.
  const test::Bytes packed = {0,    0,    0,   3,   0x78, 0x01, 0x01, 3,    0,
                              0xFC, 0xFF, 'a', 'b', 'c',  0x02, 0x4D, 0x01, 0x27};
  test::Bytes huge = packed;
  huge[0] = 0x10;
  huge[3] = 0x01;  // One byte more than 256 MiB.
  const std::pair<const test::Bytes&, ResultCode> cases[] = {{packed, ErrMalformedAtom},
                                                             {huge, ErrBadCompressedData}};
  for (const auto& [sample, result] : cases) {
    uint8_t* container = nullptr;
    EXPECT_EQ(UnpackAtomSample(zlib.get(), sample, container), result);
    EXPECT_EQ(container, nullptr);
  }
}

}  // namespace
}  // namespace ferrolink
