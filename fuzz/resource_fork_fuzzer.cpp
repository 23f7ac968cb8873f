// The input is a component file as the host loads it: whatever lies before the trailer, then the trailer.
// Its fork is read, and each resource is turned into the bytes that components are given.
#include <algorithm>
#include <string>

#include "frame/records/byte_order.h"
#include "fuzz/harness.h"
#include "host/resources/resource_files.h"
#include "tests/support/files.h"

using namespace ferrolink;

void FuzzOne(std::span<const uint8_t> input) {
  std::string problem;
  const std::optional<host::ResourceFork> fork = host::ReadResourceFork(input, problem);
  if (!fork) return;
  for (const host::Resource& resource : fork->resources) host::NativeResourceData(resource);
}

// The library's own fork, without the image in front of it, so that the seed stays small.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
  constexpr size_t kTrailerBytes = 36, kForkAt = 16, kForkLengthAt = 20;
  const test::Bytes library = test::ReadFile(test::LibraryPath());
  const uint8_t* trailer = library.data() + library.size() - kTrailerBytes;
  const uint8_t* fork = library.data() + LoadBig32(trailer + kForkAt);
  const uint32_t fork_length = LoadBig32(trailer + kForkLengthAt);

  std::vector<uint8_t> seed(fork, fork + fork_length);
  uint8_t rewritten[kTrailerBytes];
  std::copy_n(trailer, kTrailerBytes, rewritten);
  StoreBig32(rewritten + 8, 0);  // The data fork is empty, and the resource fork begins the file.
  StoreBig32(rewritten + kForkAt, 0);
  seed.insert(seed.end(), rewritten, rewritten + kTrailerBytes);
  return {seed};
}
