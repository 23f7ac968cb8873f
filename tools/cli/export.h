/*
 * Declares the export command and its options, the input file and the output settings.
 */
#pragma once

#include "tools/cli/console.h"
#include "tools/cli/output.h"

namespace ferrolink::cli {

struct ExportOptions {
  std::string file;
  OutputOptions output;
};

void Export(const ExportOptions& options, const Console& console);

}  // namespace ferrolink::cli
