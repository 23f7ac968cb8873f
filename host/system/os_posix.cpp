#include <dlfcn.h>

#include "host/system/os.h"

namespace ferrolink::host::os {

std::filesystem::path ProgramFolder() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

Library OpenLibrary(const std::filesystem::path& path, std::string& problem) {
  std::error_code ignored;
  const Library library = dlopen(std::filesystem::absolute(path, ignored).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) problem = dlerror();
  return library;
}

Entry FindEntry(Library library, const char* name) { return reinterpret_cast<Entry>(dlsym(library, name)); }

}  // namespace ferrolink::host::os
