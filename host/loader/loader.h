#pragma once

#include <filesystem>
#include <string>

namespace ferrolink::host {

// Where the library lies when it is installed beside the running program.
std::filesystem::path DefaultLibraryPath();

// Reads a component file's resource fork, loads its code and runs its init procedure, which registers its
// components. On failure says why in `problem`; no code of a file with a damaged fork is run.
bool LoadComponentFile(const std::filesystem::path& path, std::string& problem);

}  // namespace ferrolink::host
