#include <windows.h>

#include "host/system/os.h"

namespace ferrolink::host::os {
namespace {

constexpr DWORD kLongestPath = 32768;

}  // namespace

std::filesystem::path ProgramFolder() {
  std::wstring path(kLongestPath, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), kLongestPath));
  return std::filesystem::path(path).parent_path();
}

Library OpenLibrary(const std::filesystem::path& path, std::string& problem) {
  std::error_code ignored;
  const Library library = LoadLibraryW(std::filesystem::absolute(path, ignored).c_str());
  if (!library) problem = "cannot load the code (system error " + std::to_string(GetLastError()) + ")";
  return library;
}

Entry FindEntry(Library library, const char* name) {
  return reinterpret_cast<Entry>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace ferrolink::host::os
