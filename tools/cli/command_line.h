#pragma once

#include <string>
#include <vector>

#include "tools/cli/console.h"

namespace ferrolink::cli {

enum ExitStatus { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2 };

// Runs one command on a host that has loaded the library. The arguments leave out the program's name.
ExitStatus Run(std::vector<std::string> arguments, const Console& console);

}  // namespace ferrolink::cli
