#pragma once

#include <vector>

#include "tools/cli/console.h"
#include "tools/cli/output.h"

namespace ferrolink::cli {

struct DecompressOptions {
  std::string codec;
  std::string size;  // "640x480"
  int depth = 0;
  std::vector<std::string> files;
  OutputOptions output;
};

void Decompress(const DecompressOptions& options, const Console& console);

}  // namespace ferrolink::cli
