#pragma once

#include <vector>

#include "tools/cli/console.h"
#include "tools/cli/output.h"

namespace ferrolink::cli {

struct CompressOptions {
  std::string codec;
  int depth = 0;
  int quality = 1024;
  int key_every = 0;  // 0: only the first frame is a key frame.
  std::vector<std::string> files;
  OutputOptions output;
};

// Codes the pictures as one sequence, one frame file for each.
void Compress(const CompressOptions& options, const Console& console);

}  // namespace ferrolink::cli
