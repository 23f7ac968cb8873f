/*
 * Runs a command within the test's own process, with string streams as its console, and returns
 * what it answered.
 */
#pragma once

#include <sstream>

#include "tools/cli/command_line.h"

namespace ferrolink::cli {

struct Outcome {
  ExitStatus status;
  std::string out, errors;
};

inline Outcome RunCommand(std::vector<std::string> arguments) {
  std::ostringstream out, errors;
  const ExitStatus status = Run(std::move(arguments), {out, errors});
  return {status, out.str(), errors.str()};
}

}  // namespace ferrolink::cli
