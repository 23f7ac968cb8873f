/*
 * Declares the info command, which prints indented text unless `json` is set.
 */
#pragma once

#include "tools/cli/console.h"

namespace ferrolink::cli {

struct InfoOptions {
  std::string file;
  bool json = false;
};

void Info(const InfoOptions& options, const Console& console);

}  // namespace ferrolink::cli
