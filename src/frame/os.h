// The few things that the library asks of the operating system.
#pragma once

#include <array>

namespace ferrolink::os {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
using Path = std::array<char, 260>;
#else
inline constexpr char kPathSeparator = '/';
using Path = std::array<char, 4096>;
#endif

using Library = void*;
using Entry = void (*)();

enum class RegistryRoot { kMachine, kUser };

// Each leaves a zero-terminated text and answers true, or answers false; a text that does not fit is false.
bool FindLoadedLibrary(const char* name, Path& path);
bool ReadRegistryText(RegistryRoot root, const char* key, const char* value, Path& text);
bool FindSystemFolder(Path& path);

Library OpenLibrary(const char* path);
Entry FindEntry(Library library, const char* name);
void CloseLibrary(Library library);

void ShowWarning(const char* title, const char* text);

}  // namespace ferrolink::os
