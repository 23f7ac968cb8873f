// The few things that the host asks of the operating system.
#pragma once

#include <filesystem>
#include <string>

namespace ferrolink::host::os {

using Library = void*;
using Entry = void (*)();

std::filesystem::path ProgramFolder();

// Null on failure, with the reason in `problem`.
Library OpenLibrary(const std::filesystem::path& path, std::string& problem);
Entry FindEntry(Library library, const char* name);

}  // namespace ferrolink::host::os
