/*
 * Loads the component library and then runs the command that the arguments name; when loading
 * fails, no command runs.
 */
#include <unistd.h>

#include <iostream>

#include "host/loader/loader.h"
#include "tools/cli/command_line.h"

int main(int argc, char** argv) {
  using namespace ferrolink;
  const std::filesystem::path library = host::DefaultLibraryPath();
  if (std::string problem; !host::LoadComponentFile(library, problem)) {
    std::cerr << "ferrolink: " << library.string() << ": " << problem << '\n';
    return cli::kExitFailure;
  }
  // The arguments are passed without the program's name.
  return cli::Run({argv + 1, argv + argc}, {std::cout, std::cerr, isatty(STDERR_FILENO) != 0});
}
