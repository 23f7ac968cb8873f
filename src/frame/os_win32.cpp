#include <windows.h>

#include "frame/os.h"

namespace ferrolink::os {
namespace {

constexpr DWORD kPathBytes = std::tuple_size_v<Path>;

// The calls that fill a path answer its length, or the room that it needs.
bool Fits(DWORD length) { return length > 0 && length < kPathBytes; }

}  // namespace

bool FindLoadedLibrary(const char* name, Path& path) {
  const HMODULE module = GetModuleHandleA(name);
  return module && Fits(GetModuleFileNameA(module, path.data(), kPathBytes));
}

bool ReadRegistryText(RegistryRoot root, const char* key, const char* value, Path& text) {
  const HKEY root_key = root == RegistryRoot::kMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root_key, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  DWORD type = REG_NONE;
  DWORD size = kPathBytes;
  const LSTATUS status =
      RegQueryValueExA(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !Fits(size)) return false;
  text[size] = '\0';  // The registry does not promise a terminator.
  return true;
}

bool FindSystemFolder(Path& path) { return Fits(GetSystemDirectoryA(path.data(), kPathBytes)); }

Library OpenLibrary(const char* path) { return LoadLibraryA(path); }

Entry FindEntry(Library library, const char* name) {
  return reinterpret_cast<Entry>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(Library library) { FreeLibrary(static_cast<HMODULE>(library)); }

void ShowWarning(const char* title, const char* text) {
  MessageBoxA(nullptr, text, title, MB_ICONEXCLAMATION | MB_OK);
}

}  // namespace ferrolink::os
