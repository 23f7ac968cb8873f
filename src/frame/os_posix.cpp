#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

#include "frame/os.h"

namespace ferrolink::os {
namespace {

bool CopyPath(const char* text, Path& path) {
  const size_t size = std::strlen(text) + 1;
  if (size > path.size()) return false;
  std::memcpy(path.data(), text, size);
  return true;
}

}  // namespace

bool FindLoadedLibrary(const char* name, Path& path) {
  struct Search {
    const char* name;
    Path& path;
  } search = {name, path};
  const auto visit = [](dl_phdr_info* loaded, size_t, void* context) -> int {
    const auto& wanted = *static_cast<Search*>(context);
    const char* separator = std::strrchr(loaded->dlpi_name, kPathSeparator);
    return separator && std::strcmp(separator + 1, wanted.name) == 0 &&
           CopyPath(loaded->dlpi_name, wanted.path);
  };
  return dl_iterate_phdr(visit, &search) != 0;
}

bool ReadRegistryText(RegistryRoot, const char*, const char*, Path&) { return false; }

bool FindSystemFolder(Path& path) { return CopyPath("/usr/lib", path); }

Library OpenLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

Entry FindEntry(Library library, const char* name) { return reinterpret_cast<Entry>(dlsym(library, name)); }

void CloseLibrary(Library library) { dlclose(library); }

void ShowWarning(const char* title, const char* text) { std::fprintf(stderr, "%s: %s\n", title, text); }

}  // namespace ferrolink::os
