#pragma once

#include <vector>

#include "tools/cli/console.h"
#include "tools/cli/output.h"

namespace ferrolink::cli {

// Wider than the sound description's fields, so that a value out of range is refused by name.
struct PacketOptions {
  int rate = 0;
  int channels = 0;
  uint32_t bit_rate = 0;

  bool operator==(const PacketOptions&) const = default;
};

struct DecompressOptions {
  std::string codec;
  std::string size;  // "640x480"
  int depth = 0;
  std::string palette;  // A picture whose colours the indexes take, in place of greys.
  PacketOptions sound;
  std::vector<std::string> files;
  OutputOptions output;
};

void Decompress(const DecompressOptions& options, const Console& console);

// The depths that a sequence of frames can have: indexes, colours, and 32 + n for n-bit grey.
inline constexpr int kFrameDepths[] = {1, 2, 4, 8, 16, 24, 32, 33, 34, 36, 40};

// Throws a `UsageError` for a `--depth` that no sequence of frames can have.
void CheckFrameDepth(int depth);

// What `Decompress` does with the sound codec.
void DecompressSound(const DecompressOptions& options, const Console& console);

}  // namespace ferrolink::cli
